/*
 * Checks the texts and numbers that TransferStatusText derives from a snapshot of a transfer: the
 * error and protocol lines, progress, the closing report, the note on kept files and the log's
 * name. Except for the log name, each check hands the function a QVariantMap, so no transfer,
 * serial line or window is involved. The maps come from one helper that fills in a plain running
 * send, and a case states only the keys in which it differs. The larger tests walk a table of such
 * maps with the exact text and numbers expected, so a changed word or space in a message fails
 * here.
 */
#include "transfer/TransferStatusText.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Builds the defaults, then lays the given pairs over them. Keys outside the defaults, such as
// FilePackets, EndUnconfirmed and KeptFiles, stay absent unless a case adds them, so the other
// cases also cover a map without them.
QVariantMap snapshot(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    // Cases lean on these values without repeating them: "f" and "last line" turn up in expected
    // texts, and a changed default breaks cases that do not mention it.
    QVariantMap map{{"Mode", 1},
                    {"Task", 1},
                    {"Status", -2},
                    {"CurFileName", "f"},
                    {"CurFileSize", 0},
                    {"CurFileNo", 1},
                    {"CRCmode", false},
                    {"CurPacketSize", 128},
                    {"PacketSize", 128},
                    {"TotalPackets", 0},
                    {"NumFiles", 1},
                    {"ErrorCount", 0},
                    {"LastMsg", "last line"}};
    // QVariantMap::insert replaces the value of a key already present, so a case's pair wins over
    // the default.
    for (const auto &[key, value] : values)
        map.insert(QLatin1String(key), value);
    return map;
}

TEST(TransferStatusText, ErrorAndProtocolTexts)
{
    // No errors gives an empty text, not "Errors: 0".
    EXPECT_EQ(TransferStatusText::errorText(snapshot({{"ErrorCount", 0}})), "");
    EXPECT_EQ(TransferStatusText::errorText(snapshot({{"ErrorCount", 3}})), "Errors: 3");
    // PacketSize stays at its default of 128 here, so the expected 1024 can come only from
    // CurPacketSize, the size in use.
    EXPECT_EQ(TransferStatusText::protocolText(
                  snapshot({{"Mode", 2}, {"CRCmode", true}, {"CurPacketSize", 1024}})),
              "Mode: XMODEM, CRC, Packet Size: 1024");
    EXPECT_EQ(TransferStatusText::protocolText(snapshot({{"Mode", 4}})),
              "Mode: YMODEM, CHKSUM, Packet Size: 128");
    EXPECT_EQ(TransferStatusText::protocolText(snapshot({{"Mode", 7}})),
              "Mode: ???, CHKSUM, Packet Size: 128");
}

TEST(TransferStatusText, ProgressOfRunningTransfers)
{
    struct Case
    {
        const char *name;
        QVariantMap snapshot;
        QString description;
        // Counts packets within the current file, whereas value and maximum may span the whole
        // batch.
        QString packets;
        qint64 value;
        // Zero when the total is not known, as for a receive without a file length.
        qint64 maximum;
    };
    // Totals round up: 5000 bytes in 128-byte packets are 39.06, so 40. With three files of 40
    // packets each, packet 12 of file 2 stands at 40 + 12 = 52 of 120. With NumFiles 0 the batch
    // has no known length, so the bar covers the current file alone: 1 of 2. A FilePackets value
    // overrides the division by PacketSize: 300 KiB would give 300 packets of 1024, but 2400 is
    // expected, which is 307200 / 128.
    const Case cases[] = {
        {"xmodem receive without a length",
         snapshot({{"Task", 2}, {"TotalPackets", 7}, {"NumFiles", 0}}), "Receiving: f", "Pkt 7", 7,
         0},
        {"xmodem send", snapshot({{"CurFileSize", 5000}, {"TotalPackets", 3}}), "Sending: f",
         "Pkt 3/40", 3, 40},
        {"ymodem second of three",
         snapshot({{"Mode", 4},
                   {"CurFileSize", 40 * 1024},
                   {"PacketSize", 1024},
                   {"TotalPackets", 12},
                   {"CurFileNo", 2},
                   {"NumFiles", 3}}),
         "Sending: f", "Pkt 12/40, File 2/3", 52, 120},
        {"ymodem receive, files unknown",
         snapshot({{"Mode", 4},
                   {"Task", 2},
                   {"CurFileSize", 2048},
                   {"PacketSize", 1024},
                   {"TotalPackets", 1},
                   {"CurFileNo", 2},
                   {"NumFiles", 0}}),
         "Receiving: f", "Pkt 1/2, File 2", 1, 2},
        {"peer of 128-byte blocks in a 1024-byte mode, counted in its blocks",
         snapshot({{"Mode", 4},
                   {"Task", 2},
                   {"CurFileSize", 300 * 1024},
                   {"PacketSize", 1024},
                   {"TotalPackets", 1145},
                   {"FilePackets", 2400},
                   {"CurFileNo", 1},
                   {"NumFiles", 0}}),
         "Receiving: f", "Pkt 1145/2400, File 1", 1145, 2400},
        {"no task", snapshot({{"Task", 0}}), "", "Pkt 0", 0, 0},
    };
    for (const Case &c : cases) {
        const TransferStatusText::Progress p = TransferStatusText::progress(c.snapshot);
        EXPECT_EQ(p.description, c.description) << c.name;
        EXPECT_EQ(p.packets, c.packets) << c.name;
        EXPECT_EQ(p.value, c.value) << c.name;
        EXPECT_EQ(p.maximum, c.maximum) << c.name;
    }
}

// A positive Status is a byte count in mode 1 and a count of files in mode 4. Zero and -1 are
// reported with LastMsg, while -2 and -10 give no text.
TEST(TransferStatusText, ResultsOfEndedTransfers)
{
    struct Case
    {
        QVariantMap snapshot;
        QString text;
        int flags;
    };
    // EndUnconfirmed changes the report only together with Status -1; a cancel keeps its usual
    // text. The name "a %2.bin" must appear literally, since a chained QString::arg would take its
    // %2 for a place to fill. An empty name drops name, size and file number from the advice.
    // KeptFiles is added after a failure or cancel, but not after success, where the count already
    // tells it.
    const Case cases[] = {
        {snapshot({{"Status", -1}}), "Transmission failed.\n\nlast line", 16},
        {snapshot({{"Status", 0}}), "Transmission canceled.\n\nlast line", 48},
        {snapshot({{"Status", 5000}}),
         "Transmission successful.\n\n5000 byte(s) sent successfully.", 0},
        {snapshot({{"Status", 2}, {"Mode", 4}, {"Task", 2}, {"NumFiles", 2}}),
         "Transmission successful.\n\n2/2 files(s) received successfully.", 0},
        {snapshot({{"Status", -10}}), "", 0},
        {snapshot({{"Status", -2}}), "", 0},
        // A send whose end alone went unanswered leads with what is known.
        {snapshot({{"Status", -1},
                   {"EndUnconfirmed", true},
                   {"CurFileName", "a %2.bin"},
                   {"CurFileSize", 5000}}),
         "Every block was acknowledged, but the receiver did not confirm the end of the file.\n\n"
         "The receiver may have kept the file. Check on the receiving side whether a %2.bin "
         "(5000 bytes) arrived.",
         16},
        {snapshot({{"Status", -1},
                   {"EndUnconfirmed", true},
                   {"Mode", 4},
                   {"CurFileName", "b.bin"},
                   {"CurFileSize", 2048},
                   {"CurFileNo", 2},
                   {"NumFiles", 3}}),
         "Every block was acknowledged, but the receiver did not confirm the end of the file.\n\n"
         "The receiver may have kept the file. Check on the receiving side whether b.bin "
         "(2048 bytes) arrived. It was file 2 of 3; the files after it were not sent.",
         16},
        {snapshot({{"Status", -1},
                   {"EndUnconfirmed", true},
                   {"Mode", 4},
                   {"CurFileName", ""},
                   {"CurFileNo", 3},
                   {"NumFiles", 3}}),
         "Every block was acknowledged, but the receiver did not confirm the end of the file.\n\n"
         "The receiver may have kept the file. Check on the receiving side whether it arrived.",
         16},
        {snapshot({{"Status", -1}, {"EndUnconfirmed", false}}), "Transmission failed.\n\nlast line",
         16},
        {snapshot({{"Status", 0}, {"EndUnconfirmed", true}}), "Transmission canceled.\n\nlast line",
         48},
        // A batch that ended badly names the files that went whole.
        {snapshot({{"Status", 0}, {"Mode", 4}, {"Task", 2}, {"KeptFiles", QStringList{"a", "b"}}}),
         "Transmission canceled.\n\nlast line\n\nReceived whole and kept: a, b.", 48},
        {snapshot({{"Status", -1}, {"Mode", 4}, {"KeptFiles", QStringList{"a"}}}),
         "Transmission failed.\n\nlast line\n\nSent whole before the end: a.", 16},
        {snapshot(
             {{"Status", 2}, {"Mode", 4}, {"NumFiles", 2}, {"KeptFiles", QStringList{"a", "b"}}}),
         "Transmission successful.\n\n2/2 files(s) sent successfully.", 0},
    };
    for (const Case &c : cases) {
        const TransferStatusText::Result r = TransferStatusText::result(c.snapshot);
        // The status labels a failure of the text, because the expected text is already printed by
        // the comparison.
        EXPECT_EQ(r.text, c.text) << c.snapshot.value("Status").toLongLong();
        EXPECT_EQ(r.flags, c.flags) << c.text.toStdString();
    }
}

// A user's cancel gets no report: its note names the files that went whole, or is empty.
TEST(TransferStatusText, KeptFilesText)
{
    // Task selects the wording, sent or received. An empty list and a missing KeptFiles key both
    // give an empty note.
    const struct
    {
        QVariantMap snapshot;
        QString note;
    } cases[] = {
        {snapshot({{"Status", -10}, {"Mode", 4}, {"Task", 1}, {"KeptFiles", QStringList{"a.bin"}}}),
         "Sent whole before the end: a.bin."},
        {snapshot(
             {{"Status", -10}, {"Mode", 4}, {"Task", 2}, {"KeptFiles", QStringList{"a", "b"}}}),
         "Received whole and kept: a, b."},
        {snapshot({{"Status", -10}, {"Mode", 4}, {"Task", 2}, {"KeptFiles", QStringList{}}}), ""},
        {snapshot({{"Status", -10}, {"Mode", 1}}), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TransferStatusText::keptFilesText(c.snapshot), c.note) << c.note.toStdString();
}

TEST(TransferStatusText, LogFileName)
{
    // Month, day, minute and second are single digits, so the expected name also proves the zero
    // padding.
    const QDateTime at(QDate(2024, 3, 5), QTime(14, 7, 9));
    // The time is written with dashes because Windows does not allow colons in file names. The
    // mode number selects the protocol part: 4 gives YMODEM, 2 gives XMODEM.
    EXPECT_EQ(TransferStatusText::logFileName(4, at), "Brenvale_YMODEM_2024-03-05 14-07-09.txt");
    EXPECT_EQ(TransferStatusText::logFileName(2, at), "Brenvale_XMODEM_2024-03-05 14-07-09.txt");
}

} // namespace
