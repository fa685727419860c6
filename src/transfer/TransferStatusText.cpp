/*
 * Turns a transfer's snapshot map into the strings, bar values and message-box flags a window
 * shows, keeping no state between calls. A running transfer goes through progress(), an ended one
 * through result(), and both build on the same small helpers that read the map by key. The mode
 * decides the wording: modes 1 to 3 are told as a single file, the others as a batch with a file
 * number and count.
 */
#include "transfer/TransferStatusText.h"

namespace TransferStatusText {

namespace {

// A missing key reads as 0, so callers test for values above 0 before they show a total or a
// count.
qint64 value(const QVariantMap &snapshot, const char *key)
{
    return snapshot.value(QLatin1String(key)).toLongLong();
}

bool isXmodem(qint64 mode)
{
    return mode >= 1 && mode <= 3;
}

qint64 packetsPerFile(const QVariantMap &snapshot)
{
    // Counted in the blocks the peer uses once some came: a sender of 128-byte blocks in a
    // 1024-byte mode would otherwise run far past the total.
    if (const qint64 inUse = value(snapshot, "FilePackets"); inUse > 0)
        return inUse;
    const qint64 size = value(snapshot, "CurFileSize");
    const qint64 packet = value(snapshot, "PacketSize");
    // Rounds up so that a short last block counts: 1025 bytes in packets of 1024 give (1025 +
    // 1023) / 1024 = 2. With either number unknown the result is 0, which leaves the total out of
    // the text and the bar indeterminate.
    return size > 0 && packet > 0 ? (size + packet - 1) / packet : 0;
}

// Every block went through; only the receiver can say whether it kept the file.
QString endUnconfirmedText(const QVariantMap &snapshot)
{
    const QString name = snapshot.value(QStringLiteral("CurFileName")).toString();
    QString text = QStringLiteral("Every block was acknowledged, but the receiver did not confirm "
                                  "the end of the file.\n\nThe receiver may have kept the file. "
                                  "Check on the receiving side whether ");
    // Both values go in with one arg() call, so a "%2" inside a file name stays as it is.
    text += name.isEmpty() ? QStringLiteral("it arrived.")
                           : QStringLiteral("%1 (%2 bytes) arrived.")
                                 .arg(name, QString::number(value(snapshot, "CurFileSize")));
    const qint64 files = value(snapshot, "NumFiles");
    const qint64 fileNo = value(snapshot, "CurFileNo");
    // The last file has none after it: file 2 of 3 gets this sentence, file 3 of 3 does not.
    if (!isXmodem(value(snapshot, "Mode")) && fileNo >= 1 && fileNo < files)
        text += QStringLiteral(" It was file %1 of %2; the files after it were not sent.")
                    .arg(QString::number(fileNo), QString::number(files));
    return text;
}

// The files of a batch that ended badly that went whole before the end, after a blank line.
QString keptText(const QVariantMap &snapshot)
{
    const QString kept = keptFilesText(snapshot);
    return kept.isEmpty() ? kept : QStringLiteral("\n\n") + kept;
}

} // namespace

QString keptFilesText(const QVariantMap &snapshot)
{
    const QStringList kept = snapshot.value(QStringLiteral("KeptFiles")).toStringList();
    if (kept.isEmpty())
        return QString();
    const QString list = kept.join(QStringLiteral(", "));
    return value(snapshot, "Task") == 1 ? QStringLiteral("Sent whole before the end: %1.").arg(list)
                                        : QStringLiteral("Received whole and kept: %1.").arg(list);
}

QString errorText(const QVariantMap &snapshot)
{
    const qint64 errors = value(snapshot, "ErrorCount");
    return errors > 0 ? QStringLiteral("Errors: %1").arg(errors) : QString();
}

QString protocolText(const QVariantMap &snapshot)
{
    const qint64 mode = value(snapshot, "Mode");
    QString text = isXmodem(mode) ? QStringLiteral("Mode: XMODEM")
                   : mode == 4    ? QStringLiteral("Mode: YMODEM")
                                  : QStringLiteral("Mode: ???");
    text += snapshot.value(QStringLiteral("CRCmode")).toBool() ? QStringLiteral(", CRC")
                                                               : QStringLiteral(", CHKSUM");
    return text + QStringLiteral(", Packet Size: %1").arg(value(snapshot, "CurPacketSize"));
}

Progress progress(const QVariantMap &snapshot)
{
    Progress p;
    const QString name = snapshot.value(QStringLiteral("CurFileName")).toString();
    const qint64 task = value(snapshot, "Task");
    p.description = task == 1   ? QStringLiteral("Sending: ") + name
                    : task == 2 ? QStringLiteral("Receiving: ") + name
                                : QString();
    p.protocol = protocolText(snapshot);
    p.errors = errorText(snapshot);
    const qint64 perFile = packetsPerFile(snapshot);
    const qint64 total = value(snapshot, "TotalPackets");
    p.packets = QStringLiteral("Pkt %1").arg(total);
    if (perFile > 0)
        p.packets += QStringLiteral("/%1").arg(perFile);
    p.value = total;
    p.maximum = perFile;
    if (!isXmodem(value(snapshot, "Mode"))) {
        const qint64 fileNo = value(snapshot, "CurFileNo");
        const qint64 files = value(snapshot, "NumFiles");
        p.packets += QStringLiteral(", File %1").arg(fileNo);
        // A YMODEM transfer that knows its file count shows its place in the batch.
        if (files > 0 && fileNo <= files) {
            p.packets += QStringLiteral("/%1").arg(files);
            // With no packet count for the file this stays 0, so the bar remains indeterminate in
            // a batch too.
            p.maximum = perFile * files;
            // Earlier files count as if each were as long as the current one: file 3 of 4 at
            // packet 5 of 10 gives 2 * 10 + 5 = 25 of 40. The qMax keeps a file number of 0 from
            // making the value negative.
            p.value = qMax<qint64>(0, fileNo - 1) * perFile + total;
        }
    }
    return p;
}

Result result(const QVariantMap &snapshot)
{
    const qint64 status = value(snapshot, "Status");
    const QString lastMsg = snapshot.value(QStringLiteral("LastMsg")).toString();
    // Tested before the plain failure, which has the same status of -1 and would otherwise hide
    // it.
    if (status == -1 && snapshot.value(QStringLiteral("EndUnconfirmed")).toBool())
        return {endUnconfirmedText(snapshot) + keptText(snapshot), 16};
    if (status == -1)
        return {QStringLiteral("Transmission failed.\n\n") + lastMsg + keptText(snapshot), 16};
    if (status == 0)
        return {QStringLiteral("Transmission canceled.\n\n") + lastMsg + keptText(snapshot), 48};
    // A status below -1, such as -2 while the transfer runs, gives an empty text: nothing to
    // report.
    if (status < 0)
        return {};
    const QString done =
        value(snapshot, "Task") == 1 ? QStringLiteral("sent") : QStringLiteral("received");
    // From here the status is above 0 and is itself the amount done: bytes for modes 1 to 3, files
    // for the others.
    if (isXmodem(value(snapshot, "Mode")))
        return {QStringLiteral("Transmission successful.\n\n%1 byte(s) %2 successfully.")
                    .arg(QString::number(status), done),
                0};
    return {QStringLiteral("Transmission successful.\n\n%1/%2 files(s) %3 successfully.")
                .arg(QString::number(status), QString::number(value(snapshot, "NumFiles")), done),
            0};
}

QString logFileName(int mode, const QDateTime &now)
{
    // The time is written with hyphens, not colons, to suit file names. The ending must stay four
    // characters long, because TransferLog cuts off that many to put a number before it.
    return QStringLiteral("Brenvale_%1_%2.txt")
        .arg(mode == 4 ? QStringLiteral("YMODEM") : QStringLiteral("XMODEM"),
             now.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")));
}

} // namespace TransferStatusText
