/*
 * Checks how settings text turns into stored values: line splitting, key matching, value parsing,
 * fallbacks, older keys and the limits on sizes and indexes. Texts go through
 * SettingsReader::apply, mostly into a RecordingSettings, whose overrides answer for fonts and
 * buffer sizes without a real window. Tests of a single setting use applied(), which starts from
 * fresh defaults on each call. Tests that apply several texts to one map rely on earlier values
 * staying in place, since it is empty text that brings the defaults back.
 */
#include "SettingsLines.h"
#include "core/SettingsMap.h"
#include "core/SettingsReader.h"
#include "core/SettingsWriter.h"
#include "settings/SettingsText.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using SettingsLines::keywordText;
using SettingsLines::traceText;

namespace {

// A window stand-in that records the reader's calls to its checks and effects.
class RecordingSettings : public SettingsMap
{
public:
    // Both defaults are set before the empty text is applied, because that call copies them into
    // the settings. The CapturePath case with a missing folder counts on getting /tmp back.
    RecordingSettings()
    {
        setDefaultPortName(QStringLiteral("ttyS0"));
        setDefaultCapturePath(QStringLiteral("/tmp"));
        SettingsReader::apply(QString(), *this);
    }
    // One name is treated as missing, which lets a test see TextFont fall back to Monaco while
    // Courier is accepted.
    bool fontAvailable(const QString &name) const override { return name != "NoSuchFont"; }
    // Returns the size the buffer ends up with, not the size asked for. A request above
    // bufferLimit is refused and gives the last size; others are raised to at least 1. With 5000
    // in place, a request for 2147483647 exceeds 1048576 and returns 5000.
    qint64 resizeReceiveBuffer(qint64 size) override
    {
        resizes.append(size);
        return size > bufferLimit ? lastSize : (lastSize = qMax<qint64>(1, size));
    }
    qint64 bufferLimit = 1 << 20;
    qint64 lastSize = 10000;
    QList<qint64> resizes;
};

// Builds new settings on each call, so no case sees values left by another.
QVariant applied(const QString &text, SettingId id)
{
    RecordingSettings s;
    SettingsReader::apply(text, s);
    return s.settingValue(id);
}

} // namespace

// Empty text is a reset that spares a few keys: BaudRate goes from 300 back to 9600 and the old
// macro disappears, but UseKeywordFormatting stays true.
TEST(SettingsReader, EmptyTextGivesFactoryDefaults)
{
    SettingsMap s;
    s.setDefaultPortName("ttyACM0");
    s.setSettingValue(SettingId::BaudRate, qint64(300));
    s.setSettingValue(SettingId::UseKeywordFormatting, true); // one of the five kept keys
    s.appendSettingEntry(SettingId::TxMacro, "old");
    SettingsReader::apply(QString(), s);
    EXPECT_EQ(s.settingValue(SettingId::BaudRate).toLongLong(), 9600);
    EXPECT_EQ(s.settingValue(SettingId::Port).toString(), "ttyACM0");
    EXPECT_TRUE(s.settingValue(SettingId::TxMacro).toStringList().isEmpty());
    EXPECT_TRUE(s.settingValue(SettingId::UseKeywordFormatting).toBool());
    EXPECT_EQ(s.settingValue(SettingId::TerminationString).toByteArray(), "\r\n");
    EXPECT_EQ(s.settingValue(SettingId::LocalEchoColor).toUInt(), 0xAA3333u);

    SettingsMap noPorts;
    SettingsReader::apply(QString(), noPorts);
    EXPECT_EQ(noPorts.settingValue(SettingId::Port).toString(), "");

    // One blank is not empty text: nothing is reset.
    s.setSettingValue(SettingId::BaudRate, qint64(300));
    SettingsReader::apply(QStringLiteral(" "), s);
    EXPECT_EQ(s.settingValue(SettingId::BaudRate).toLongLong(), 300);
}

TEST(SettingsReader, LineEndsOfEveryKindApplyAlike)
{
    // The title holds a second equals sign because a line is split at its first one. The last line
    // has no line end and must still apply.
    const QStringList lines = {"BaudRate = 19200", "ChartTitle = a=b", "DataBits = 7"};
    for (const char *end : {"\n", "\r", "\r\n", "\n\n", "\r\n\r"}) {
        RecordingSettings s;
        SettingsReader::apply(lines.join(QString::fromLatin1(end)), s);
        EXPECT_EQ(s.settingValue(SettingId::BaudRate).toLongLong(), 19200);
        EXPECT_EQ(s.settingValue(SettingId::ChartTitle).toString(), "a=b");
        EXPECT_EQ(s.settingValue(SettingId::DataBits).toLongLong(), 2);
    }
    RecordingSettings mixed;
    // If a bare CR did not end a line, the DataBits text would become part of ChartTitle.
    SettingsReader::apply("BaudRate = 19200\r\nChartTitle = x\rDataBits = 7\n", mixed);
    EXPECT_EQ(mixed.settingValue(SettingId::DataBits).toLongLong(), 2);
}

TEST(SettingsReader, KeysAndValuesAreTrimmedAndMatchedInAnyCase)
{
    // The last text names the key twice, and the later line wins.
    for (const char *line : {"BaudRate=19200", "  baudrate  =  19200  ", "\tBAUDRATE =19200\t",
                             "BaudRate = 1200\nBaudRate = 19200"})
        EXPECT_EQ(applied(line, SettingId::BaudRate).toLongLong(), 19200) << line;
    EXPECT_EQ(applied("ChartTitle =", SettingId::ChartTitle).toString(), "");
    EXPECT_EQ(applied("ChartTitle = end ", SettingId::ChartTitle).toString(), "end");
}

TEST(SettingsReader, UnknownKeysAndMalformedLinesAreSkippedKeepingTheRest)
{
    // Two of these lines have both a known key and an equals sign, which is the count expected in
    // linesApplied. Blanks inside a key are not removed, so Baud Rate matches nothing and BaudRate
    // stays 9600.
    const QString text = "=19200\nBaudRate\nBaud Rate = 300\nBaudRat = 300\n\n   \n"
                         "junk without equals\nDataBits = 7\n= \nStopBits = 2";
    RecordingSettings s;
    const SettingsReader::Result r = SettingsReader::apply(text, s);
    EXPECT_EQ(s.settingValue(SettingId::BaudRate).toLongLong(), 9600);
    EXPECT_EQ(s.settingValue(SettingId::DataBits).toLongLong(), 2);
    EXPECT_EQ(s.settingValue(SettingId::StopBits).toLongLong(), 2);
    EXPECT_EQ(r.linesApplied, 2);
}

TEST(SettingsReader, ValueFormsAndTheirFallbacks)
{
    struct Case
    {
        const char *line;
        SettingId id;
        QVariant expected;
    };
    // Whole-number settings cut a fraction, 12.9 to 12, and read abc as 0. A missing font or
    // folder falls back to the default, and three numbers for WindowPosition leave the frame
    // empty. The bytes ending in NUL are built with a length, since the plain constructor would
    // stop at the NUL.
    const Case cases[] = {
        {"FlowControlCTS = yes", SettingId::FlowControlCTS, false},
        {"FlowControlCTS = TRUE", SettingId::FlowControlCTS, true},
        {"TextFontSize = 12.9", SettingId::TextFontSize, qint64(12)},
        {"TXCharDelay = 3.7", SettingId::TXCharDelay, qint64(3)},
        {"TABSpaces = abc", SettingId::TABSpaces, qint64(0)},
        {"ChartXLimitMax = 2.5e1", SettingId::ChartXLimitMax, 25.0},
        {"ViewerMode = graph", SettingId::ViewerMode, qint64(2)},
        {"Parity = even", SettingId::Parity, qint64(2)},
        {"CaptureFormat = Unknown", SettingId::CaptureFormat, qint64(0)},
        {"TextFontColor = &h00123456", SettingId::TextFontColor, 0x123456u},
        {"TerminationString = 0d 0a 00", SettingId::TerminationString, QByteArray("\r\n\0", 3)},
        {"RXDataTimeStampSeparator = 3A20", SettingId::RXDataTimeStampSeparator, QByteArray(": ")},
        {"ForwardTerminals = ", SettingId::ForwardTerminals, QStringList()},
        {"TXHistory = one\ttwo", SettingId::TXHistory, QStringList({"one", "two"})},
        {"Port = ", SettingId::Port, QString()},
        {"PlainTextEncoding = Default", SettingId::PlainTextEncoding, QString("SystemDefault")},
        {"PlainTextEncoding = utf-8", SettingId::PlainTextEncoding, QString("UTF8")},
        {"PlainTextEncoding = MacRoman", SettingId::PlainTextEncoding, QString("MacRoman")},
        {"TextFont = NoSuchFont", SettingId::TextFont, QString("Monaco")},
        {"HexFont = Courier", SettingId::HexFont, QString("Courier")},
        {"CapturePath = /no/such/folder/here", SettingId::CapturePath, QString("/tmp")},
        {"CapturePath = /", SettingId::CapturePath, QString("/")},
        {"TxMacro = ", SettingId::TxMacro, QStringList()},
        {"TxMacro = a\nTxMacro = b", SettingId::TxMacro, QStringList({"a", "b"})},
        {"KeywordFormat = x\nKeywordFormat = y", SettingId::KeywordFormat,
         QStringList({keywordText("x"), keywordText("y")})},
        {"WindowPosition = 10,20,300", SettingId::WindowPosition, QRect(0, 0, 0, 0)},
        {"WindowPosition = 10,20,300,200", SettingId::WindowPosition, QRect(10, 20, 300, 200)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(applied(QString::fromUtf8(c.line), c.id), c.expected) << c.line;
}

TEST(SettingsReader, OlderKeysAreRead)
{
    struct Case
    {
        const char *text;
        SettingId id;
        QVariant expected;
    };
    // IgnoreRXSignalErrors sets more than one newer key, and a later line for one of them
    // overrides that one alone. ReduceRefreshRate = true sets 1000, while false leaves an interval
    // of 50 read earlier as it is.
    const Case cases[] = {
        {"EnableEndOfText = true", SettingId::EnableEOT, true},
        {"IgnoreRXSignalErrors = false", SettingId::IgnoreFramingErrors, false},
        {"IgnoreRXSignalErrors = false", SettingId::IgnoreBreakCondition, false},
        {"IgnoreRXSignalErrors = true\nIgnoreFramingErrors = false", SettingId::IgnoreFramingErrors,
         false},
        {"IgnoreRXSignalErrors = false\nIgnoreFramingErrors = true",
         SettingId::IgnoreBreakCondition, false},
        {"ReduceRefreshRate = true", SettingId::RefreshInterval, qint64(1000)},
        {"RefreshInterval = 50\nReduceRefreshRate = false", SettingId::RefreshInterval, qint64(50)},
        {"UseMaxRefreshRate = true", SettingId::RefreshInterval, qint64(10)}, // its limit
        {"UseMaxRefreshRate = true\nRefreshInterval = 50", SettingId::RefreshInterval, qint64(50)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(applied(c.text, c.id), c.expected) << c.text;
}

TEST(SettingsReader, WindowPositionMarksTheRun)
{
    RecordingSettings s;
    // Three numbers do not form a frame, so nothing is marked. The mark belongs to the result of
    // one apply call, not to the settings.
    EXPECT_FALSE(SettingsReader::apply("WindowPosition = 10,20,300", s).windowPositionMarked);
    const SettingsReader::Result r = SettingsReader::apply("WindowPosition = 10,20,300,200", s);
    EXPECT_TRUE(r.windowPositionMarked);
    EXPECT_EQ(r.windowPosition, QRect(10, 20, 300, 200));
}

TEST(SettingsReader, ReceiveBufferKeepsTheSizeItReallyHas)
{
    RecordingSettings s;
    SettingsReader::apply("RXBufferSize = 0", s);
    EXPECT_EQ(s.settingValue(SettingId::RXBufferSize).toLongLong(), 1);
    SettingsReader::apply("RXBufferSize = 5000", s);
    SettingsReader::apply("RXBufferSize = 2147483648", s); // more than the buffer can have
    EXPECT_EQ(s.settingValue(SettingId::RXBufferSize).toLongLong(), 5000);
    EXPECT_EQ(s.resizes.last(), 2147483647LL); // held to the field's limit first
}

TEST(SettingsReader, TraceLinesFillTheirIndex)
{
    RecordingSettings s;
    s.setTraceEntry(0, "first");
    // Index 3 grows the list to four, and the gap at 1 and 2 is filled with traces that have an
    // empty label. The text is split at its first colon, so a:b survives as a label. The last
    // three lines have no usable index and are dropped: were z read as 0, trace 0 would lose x:y.
    SettingsReader::apply("ChartTraceProperties = 3 : Label=a:b\n"
                          "ChartTraceProperties = 0:Label=x:y\n"
                          "ChartTraceProperties = nocolon\n"
                          "ChartTraceProperties = -1:neg\n"
                          "ChartTraceProperties = z:notanumber",
                          s);
    EXPECT_EQ(s.settingValue(SettingId::ChartTraceProperties).toStringList(),
              QStringList({traceText(0, "x:y"), traceText(1, QString()), traceText(2, QString()),
                           traceText(3, "a:b")}));
}

TEST(SettingsReader, TraceIndexThatWouldExhaustMemoryIsRefused)
{
    // Each entry that fills the gap below an index costs memory, so 1023 is the highest one
    // accepted. Index 1024 is already refused, and a refused line must not stop the valid one
    // after it.
    RecordingSettings s;
    SettingsReader::apply("ChartTraceProperties = 2147483647:Label=huge\n"
                          "ChartTraceProperties = 1024:Label=past\n"
                          "ChartTraceProperties = 1023:Label=last",
                          s);
    EXPECT_EQ(s.settingValue(SettingId::ChartTraceProperties).toStringList().size(), 1024);
}

TEST(SettingsReader, ForwardingListsAreAligned)
{
    RecordingSettings s;
    // Terminals without sources or destinations get one R and one T each, so the three lists pair
    // up by position.
    SettingsReader::apply("ForwardTerminals = A\tB", s);
    EXPECT_EQ(s.settingValue(SettingId::ForwardSources).toStringList(), QStringList({"R", "R"}));
    EXPECT_EQ(s.settingValue(SettingId::ForwardDestinations).toStringList(),
              QStringList({"T", "T"}));

    // Lists given in the text stay as written, even a single destination for two terminals.
    RecordingSettings kept;
    SettingsReader::apply("ForwardTerminals = A\tB\nForwardSources = T\tRT\n"
                          "ForwardDestinations = R",
                          kept);
    EXPECT_EQ(kept.settingValue(SettingId::ForwardSources).toStringList(),
              QStringList({"T", "RT"}));
    EXPECT_EQ(kept.settingValue(SettingId::ForwardDestinations).toStringList(), QStringList({"R"}));
}

TEST(SettingsReader, HexColumnWidths)
{
    // The expected widths are each column's share less 15: 500 at 74% gives 370 - 15 = 355 and 130
    // - 15 = 115.
    EXPECT_EQ(SettingsReader::hexColumnWidths(500, "74%"), qMakePair(355.0, 115.0));
    // 0.74 has no exact binary form, so these widths are compared with a tolerance.
    const auto w = SettingsReader::hexColumnWidths(400, "74%");
    EXPECT_NEAR(w.first, 281, 1e-9);
    EXPECT_NEAR(w.second, 89, 1e-9);
}

TEST(SettingsReader, CustomBaudRateFromAFile)
{
    RecordingSettings s;
    SettingsReader::apply("BaudRate = 12345", s);
    EXPECT_EQ(s.settingValue(SettingId::BaudRate).toLongLong(), 12345);
    EXPECT_EQ(s.customBaudRate(), 12345);
    EXPECT_EQ(s.integer(SettingId::BaudRate), 12345);
    // With both flags set Port is left out, which makes BaudRate the first line.
    EXPECT_TRUE(SettingsWriter::compose(s, true, true).startsWith("BaudRate = 12345\n"));
}
