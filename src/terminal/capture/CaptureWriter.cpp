/*
 * Turns chunks of terminal data into the bytes a capture should receive, as raw text, hex or the
 * output of the plainText hook. write() counts the input, adds a label when it changes and hands
 * the chunk to the text or hex path; the bytes are returned, not stored. Three things carry over
 * from call to call: the unterminated rest in CaptureRemainder, the fill of the open hex line in
 * HexByteCount and the last label. flushRemainder() has to run before reset(), which drops a held
 * rest.
 */
#include "terminal/capture/CaptureWriter.h"

#include "app/App.h"

const QByteArray CaptureWriter::LineEnd("\n");

namespace {

QByteArray hex(const QByteArray &bytes)
{
    return App::hexadecimal(bytes).toLatin1();
}

} // namespace

// Only n above 1 takes the plural: "RX" with 5 gives "RX 5 Bytes:", with 1 "RX 1 Byte:".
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

QByteArray CaptureWriter::convert(const QByteArray &piece, const CaptureOptions &options) const
{
    if (options.CaptureFormat == 1)
        return hex(piece);
    if (options.CaptureFormat == 2 && plainText)
        return plainText(piece);
    return piece;
}

// The tab is written even when no timeStamp hook is set.
QByteArray CaptureWriter::prefix() const
{
    return (timeStamp ? timeStamp() : QString()).toUtf8() + '\t';
}

// Cuts the held rest plus data at each termination string and keeps what follows the last one.
// With ";" as the string, "ab" held and "c;d;e" arriving, the pieces are "abc" and "d", and "e" is
// held. Joining first also finds a termination string split between two chunks. The pieces come
// without it; callers add it back if it is to be retained.
QList<QByteArray> CaptureWriter::takePieces(const QByteArray &data, const CaptureOptions &options)
{
    const QByteArray joined = CaptureRemainder + data;
    CaptureRemainder.clear();
    const QByteArray &code = options.CaptureTerminationString;
    // Without a termination string every chunk counts as one finished piece, so nothing is
    // held back for ever.
    if (code.isEmpty())
        return {joined};
    QList<QByteArray> pieces;
    qsizetype from = 0;
    for (qsizetype at = joined.indexOf(code); at >= 0; at = joined.indexOf(code, from)) {
        pieces << joined.mid(from, at - from);
        from = at + code.size();
    }
    CaptureRemainder = joined.mid(from);
    return pieces;
}

QByteArray CaptureWriter::write(const QByteArray &data, const QString &label, bool immediate,
                                const CaptureOptions &options)
{
    if (data.isEmpty())
        return {};
    ByteCount += quint64(data.size());
    QByteArray out;
    if (!label.isEmpty() && label != LastCaptureLabel) {
        out += LineEnd + "-----> " + label.toUtf8() + LineEnd;
        LastCaptureLabel = label;
        // The label ended with a line end, so the next hex byte starts a fresh line.
        HexByteCount = 0;
    }
    if (options.CaptureFormat == 0 || options.CaptureFormat == 2)
        out += writeText(data, immediate, options);
    else if (options.CaptureFormat == 1)
        out += writeHex(data, options);
    return out;
}

QByteArray CaptureWriter::writeText(const QByteArray &data, bool immediate,
                                    const CaptureOptions &options)
{
    const bool stamp = options.CaptureTimeStamp;
    const QByteArray stampText = stamp ? prefix() : QByteArray();
    // Immediate data bypasses takePieces(), so it is written at once and a held rest stays as it
    // is.
    if (!options.CaptureWaitForTerminationString || immediate)
        return stamp ? stampText + convert(data, options) + LineEnd : convert(data, options);
    QByteArray out;
    for (const QByteArray &piece : takePieces(data, options)) {
        out += stampText + convert(piece, options);
        if (options.CaptureRetainTerminationString)
            out += options.CaptureTerminationString;
        if (stamp)
            out += LineEnd;
    }
    return out;
}

QByteArray CaptureWriter::writeHex(const QByteArray &data, const CaptureOptions &options)
{
    // Fixed-length lines take precedence: on this path the termination string is not looked for.
    if (options.CaptureFormatHexData)
        return writeHexLines(data, options);
    const bool stamp = options.CaptureTimeStamp;
    const QByteArray stampText = stamp ? prefix() : QByteArray();
    if (!options.CaptureWaitForTerminationString)
        return stamp ? stampText + hex(data) + LineEnd : hex(data) + ' ';
    QByteArray out;
    for (const QByteArray &piece : takePieces(data, options)) {
        QByteArray line = stampText + hex(piece);
        if (options.CaptureRetainTerminationString)
            line += ' ' + hex(options.CaptureTerminationString);
        out += line + (stamp ? LineEnd : QByteArray(" "));
    }
    return out;
}

QByteArray CaptureWriter::writeHexLines(QByteArray data, const CaptureOptions &options)
{
    const bool stamp = options.CaptureTimeStamp;
    const QByteArray stampText = stamp ? prefix() : QByteArray();
    QByteArray out;
    // Stamped output ends every line, even a short one, so no open line is left to fill.
    if (stamp)
        HexByteCount = 0;
    // Completes the open line first. If a line held 16 bytes and 10 were already out, 30 new bytes
    // would give 6 to finish it, one full line of 16, and 8 that open the next, leaving
    // HexByteCount at 8.
    if (HexByteCount > 0 && data.size() >= HexBytesPerLine - HexByteCount) {
        const qsizetype rest = HexBytesPerLine - HexByteCount;
        out += hex(data.left(rest)) + LineEnd;
        data.remove(0, rest);
        HexByteCount = 0;
    }
    while (data.size() >= HexBytesPerLine) {
        out += stampText + hex(data.left(HexBytesPerLine)) + LineEnd;
        data.remove(0, HexBytesPerLine);
    }
    HexByteCount += int(data.size());
    if (HexByteCount > 0 && !data.isEmpty())
        out += stamp ? stampText + hex(data) + LineEnd : hex(data) + ' ';
    return out;
}

// Gives out the held rest as a last stamped line. Without both time stamps and waiting for
// termination it returns nothing and leaves the rest alone.
QByteArray CaptureWriter::flushRemainder(const CaptureOptions &options)
{
    if (!options.CaptureTimeStamp || !options.CaptureWaitForTerminationString ||
        CaptureRemainder.isEmpty())
        return {};
    const QByteArray line = prefix() + convert(CaptureRemainder, options) + LineEnd;
    CaptureRemainder.clear();
    return line;
}
