/*
 * Converts each captured chunk into file bytes as raw text, plain text or hex, with optional
 * direction labels and time stamps. write() adds a label when it changes, then hands the chunk to
 * the text or the hex branch. In termination-string mode both branches cut the stream with
 * takePieces(), which holds an unfinished rest in CaptureRemainder until a later chunk completes
 * it. A new capture needs reset() first, or the old rest, label and hex column carry over.
 */
#include "capture/CaptureWriter.h"

const QByteArray CaptureWriter::LineEnd("\n");

namespace {

// Appends the text App::hexadecimal gives ("0A FF") for the bytes.
void appendHex(QByteArray &out, QByteArrayView bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    if (bytes.isEmpty())
        return;
    // Each byte takes two digits and a blank, except that no blank follows the last: 2 bytes take
    // 5 characters.
    const qsizetype at = out.size();
    out.resize(at + bytes.size() * 3 - 1);
    char *to = out.data() + at;
    for (qsizetype i = 0; i < bytes.size(); ++i, to += 3) {
        const auto byte = quint8(bytes[i]);
        to[0] = digits[byte >> 4];
        to[1] = digits[byte & 15];
        if (i + 1 < bytes.size())
            to[2] = ' ';
    }
}

QByteArray hex(QByteArrayView bytes)
{
    QByteArray out;
    appendHex(out, bytes);
    return out;
}

} // namespace

QString CaptureWriter::directionLabel(const QString &direction, qsizetype n)
{
    return direction + QLatin1Char(' ') + QString::number(n) + QStringLiteral(" Byte") +
           (n > 1 ? QStringLiteral("s:") : QStringLiteral(":"));
}

void CaptureWriter::reset()
{
    ByteCount = 0;
    HexByteCount = 0;
    CaptureRemainder.clear();
    LastCaptureLabel.clear();
}

QByteArray CaptureWriter::convert(const QByteArray &piece, const CaptureSettings &options) const
{
    if (options.CaptureFormat == 1)
        return hex(piece);
    // Without a plainText function, format 2 falls through to the raw bytes.
    if (options.CaptureFormat == 2 && plainText)
        return plainText(piece);
    return piece;
}

QByteArray CaptureWriter::prefix() const
{
    // Without a timeStamp function the prefix is the tab alone.
    return (timeStamp ? timeStamp() : QString()).toUtf8() + '\t';
}

// Only the new bytes (and the tail of the held rest that a split termination string may begin
// in) are searched, so a peer that never ends its line costs nothing per chunk for what is held.
QList<CaptureWriter::Piece> CaptureWriter::takePieces(const QByteArray &data,
                                                      const CaptureSettings &options)
{
    const QByteArray &code = options.CaptureTerminationString;
    const qsizetype held = CaptureRemainder.size();
    // Room grows by doubling, so that a long wait costs each byte one copy on average.
    if (CaptureRemainder.capacity() < held + data.size())
        CaptureRemainder.reserve(qMax(2 * CaptureRemainder.capacity(), held + data.size()));
    CaptureRemainder.append(data);
    QList<Piece> pieces;
    // Without a termination string every chunk counts as one finished piece.
    if (code.isEmpty()) {
        pieces.append({CaptureRemainder, true});
        CaptureRemainder.clear();
        return pieces;
    }
    qsizetype from = 0;
    // A match across the border can begin at most one byte less than the code's length before the
    // new data: with 10 bytes held and a code of 2, the search starts at 9.
    qsizetype at = CaptureRemainder.indexOf(code, qMax<qsizetype>(0, held - code.size() + 1));
    for (; at >= 0; at = CaptureRemainder.indexOf(code, from)) {
        pieces.append({CaptureRemainder.mid(from, at - from), true});
        from = at + code.size();
    }
    // The finished pieces leave the buffer in one removal after the loop, so the rest is moved
    // once and not per piece.
    if (from > 0)
        CaptureRemainder.remove(0, from);
    // The limit applies to what is left after the finished pieces. Marking the piece as not
    // terminated keeps the callers from adding a termination string that never arrived.
    if (CaptureRemainder.size() > RemainderLimit) {
        pieces.append({CaptureRemainder, false});
        CaptureRemainder.clear();
    }
    return pieces;
}

QByteArray CaptureWriter::write(const QByteArray &data, const QString &label, bool immediate,
                                const CaptureSettings &options)
{
    // Counts the bytes handed in, before conversion and without labels or stamps.
    ByteCount += quint64(data.size());
    QByteArray out;
    // Chunks in the same direction but of another size bring another label when it holds the size,
    // and so a new heading. The heading ends its own line, so the hex column starts again at 0.
    if (!label.isEmpty() && label != LastCaptureLabel) {
        out += LineEnd + "-----> " + label.toUtf8() + LineEnd;
        LastCaptureLabel = label;
        HexByteCount = 0;
    }
    if (options.CaptureFormat == 0 || options.CaptureFormat == 2)
        out += writeText(data, immediate, options);
    else if (options.CaptureFormat == 1)
        out += writeHex(data, options);
    return out;
}

QByteArray CaptureWriter::writeText(const QByteArray &data, bool immediate,
                                    const CaptureSettings &options)
{
    const bool stamp = options.CaptureTimeStamp;
    const QByteArray stampText = stamp ? prefix() : QByteArray();
    // This path leaves CaptureRemainder alone, so an immediate chunk is written ahead of a rest
    // still held.
    if (!options.CaptureWaitForTerminationString || immediate)
        return stamp ? stampText + convert(data, options) + LineEnd : convert(data, options);
    QByteArray out;
    for (const Piece &piece : takePieces(data, options)) {
        out += stampText + convert(piece.bytes, options);
        if (options.CaptureRetainTerminationString && piece.terminated)
            out += options.CaptureTerminationString;
        // With stamps each piece becomes a line of its own; without them the pieces run on, parted
        // only by a retained termination string.
        if (stamp)
            out += LineEnd;
    }
    return out;
}

QByteArray CaptureWriter::writeHex(const QByteArray &data, const CaptureSettings &options)
{
    // The layout in lines of 16 is chosen before the wait option is looked at, so termination
    // strings play no part in it.
    if (options.CaptureFormatHexData)
        return writeHexLines(data, options);
    const bool stamp = options.CaptureTimeStamp;
    const QByteArray stampText = stamp ? prefix() : QByteArray();
    if (!options.CaptureWaitForTerminationString) {
        if (stamp)
            return stampText + hex(data) + LineEnd;
        // The blank parts this chunk's digits from the next one's; an empty chunk must not add a
        // stray one.
        return data.isEmpty() ? QByteArray() : hex(data) + ' ';
    }
    QByteArray out;
    for (const Piece &piece : takePieces(data, options)) {
        QByteArray line = stampText + hex(piece.bytes);
        if (options.CaptureRetainTerminationString && piece.terminated)
            line += ' ' + hex(options.CaptureTerminationString);
        out += line + (stamp ? LineEnd : QByteArray(" "));
    }
    return out;
}

// HexByteCount is the number of bytes on the line left open by the previous chunk. With 10 there
// and 20 new bytes, 6 complete that line, no full line follows, and the other 14 open the next
// one, so the count ends at 14.
QByteArray CaptureWriter::writeHexLines(QByteArrayView data, const CaptureSettings &options)
{
    const bool stamp = options.CaptureTimeStamp;
    const QByteArray stampText = stamp ? prefix() : QByteArray();
    QByteArray out;
    out.reserve((data.size() / HexBytesPerLine + 2) * (stampText.size() + 3 * HexBytesPerLine));
    // A stamped chunk ends its last line, so there is no open line to continue.
    if (stamp)
        HexByteCount = 0;
    // A chunk too short to fill the open line skips this block and the loop, and is added at the
    // end: 10 open and 4 new make 14.
    if (HexByteCount > 0 && data.size() >= HexBytesPerLine - HexByteCount) {
        const qsizetype rest = HexBytesPerLine - HexByteCount;
        appendHex(out, data.first(rest));
        out += LineEnd;
        data = data.sliced(rest);
        HexByteCount = 0;
    }
    while (data.size() >= HexBytesPerLine) {
        out += stampText;
        appendHex(out, data.first(HexBytesPerLine));
        out += LineEnd;
        data = data.sliced(HexBytesPerLine);
    }
    HexByteCount += int(data.size());
    if (!data.isEmpty()) {
        out += stampText;
        appendHex(out, data);
        // An open line ends in a blank, ready for the next chunk's digits.
        out += stamp ? LineEnd : QByteArray(" ");
    }
    return out;
}

QByteArray CaptureWriter::flushRemainder(const CaptureSettings &options)
{
    // In the other modes the rest stays in CaptureRemainder and nothing is returned.
    if (!options.CaptureTimeStamp || !options.CaptureWaitForTerminationString ||
        CaptureRemainder.isEmpty())
        return {};
    const QByteArray line = prefix() + convert(CaptureRemainder, options) + LineEnd;
    CaptureRemainder.clear();
    return line;
}
