#include "core/SettingsBinding.h"
#include "core/SettingsReader.h"
#include "core/SettingsWriter.h"
#include "settings/SettingsText.h"

#include <gtest/gtest.h>

namespace {

// Members as a terminal window holds them, bound to their keys.
struct FakeWindow
{
    int BaudRate = 9600;
    int Parity = 0;
    int RXBufferSize = 10000;
    bool KeepOnTop = false;
    double ChartXLimitMax = 10.0;
    QString ChartTitle;
    QString RXDataTimeStampSeparator; // bytes held as a Latin-1 string
    QByteArray TerminationString;
    QColor TextFontColor = Qt::black;
    QStringList TXHistory;
    int TXHistoryIndex = 5;
    QStringList TxMacros;
    QStringList Traces;
    QList<qint64> Rates = SettingsMap::standardBaudRates();
    int CustomBaudrate = -1;
    int toolbarShown = 0;
    bool showToolbar = true;

    SettingsBinding binding;

    FakeWindow()
    {
        binding.bindValue(SettingId::BaudRate, &BaudRate);
        binding.bindValue(SettingId::Parity, &Parity);
        binding.bindValue(SettingId::RXBufferSize, &RXBufferSize);
        binding.bindValue(SettingId::KeepOnTop, &KeepOnTop);
        binding.bindValue(SettingId::ChartXLimitMax, &ChartXLimitMax);
        binding.bindValue(SettingId::ChartTitle, &ChartTitle);
        binding.bindValue(SettingId::RXDataTimeStampSeparator, &RXDataTimeStampSeparator);
        binding.bindValue(SettingId::TerminationString, &TerminationString);
        binding.bindValue(SettingId::TextFontColor, &TextFontColor);
        binding.bind(
            SettingId::TXHistory, [this] { return QVariant(TXHistory); },
            [this](const QVariant &v) {
                TXHistory = v.toStringList();
                TXHistoryIndex = -1;
            });
        binding.bind(
            SettingId::ShowToolbar, [this] { return QVariant(showToolbar); },
            [this](const QVariant &v) {
                showToolbar = v.toBool();
                ++toolbarShown;
            });
        binding.bindEntries(
            SettingId::TxMacro, [this] { return QVariant(TxMacros); },
            [this](const QVariant &v) { TxMacros = v.toStringList(); },
            [this](const QString &e) { TxMacros.append(e); });
        binding.bindTraces([this](int index, const QString &text) {
            while (Traces.size() <= index)
                Traces.append(QStringLiteral("Label=Trace %1").arg(Traces.size() + 1));
            Traces[index] = text;
        });
        binding.bindBaudRates([this] { return Rates; },
                              [this](qint64 rate) {
                                  CustomBaudrate = int(rate);
                                  Rates.append(rate);
                              });
    }
};

} // namespace

TEST(SettingsBinding, AppliedTextReachesTheBoundMembers)
{
    FakeWindow w;
    SettingsReader::apply(QString(), w.binding);
    EXPECT_EQ(w.RXDataTimeStampSeparator, " --> ");
    EXPECT_EQ(w.TerminationString, "\r\n");
    EXPECT_EQ(w.toolbarShown, 1);
    EXPECT_TRUE(w.TxMacros.isEmpty());

    SettingsReader::apply("BaudRate = 12345\nParity = O\nRXBufferSize = 99999999999\n"
                          "KeepOnTop = true\nChartXLimitMax = 2.5\nChartTitle = T = 1\n"
                          "RXDataTimeStampSeparator = 3A FF\nTextFontColor = &h00AA3333\n"
                          "TXHistory = a\tb\nShowToolbar = false\nTxMacro = m1\nTxMacro = m2\n"
                          "ChartTraceProperties = 1:Label=x\nFlowControlCTS = true",
                          w.binding);
    EXPECT_EQ(w.BaudRate, 12345);
    EXPECT_EQ(w.CustomBaudrate, 12345);
    EXPECT_EQ(w.Parity, 1);
    EXPECT_EQ(w.RXBufferSize, std::numeric_limits<int>::max());
    EXPECT_TRUE(w.KeepOnTop);
    EXPECT_EQ(w.ChartXLimitMax, 2.5);
    EXPECT_EQ(w.ChartTitle, "T = 1");
    EXPECT_EQ(w.RXDataTimeStampSeparator, QString::fromLatin1(":\xff"));
    EXPECT_EQ(w.TextFontColor, QColor(0xAA, 0x33, 0x33));
    EXPECT_EQ(w.TXHistory, QStringList({"a", "b"}));
    EXPECT_EQ(w.TXHistoryIndex, -1);
    EXPECT_FALSE(w.showToolbar);
    EXPECT_EQ(w.toolbarShown, 2);
    EXPECT_EQ(w.TxMacros, QStringList({"m1", "m2"}));
    EXPECT_EQ(w.Traces, QStringList({"Label=Trace 1", "Label=x"}));
    // A key without a binding keeps its value in the binding itself.
    EXPECT_TRUE(w.binding.flag(SettingId::FlowControlCTS));
}

TEST(SettingsBinding, ComposedTextReadsTheBoundMembers)
{
    FakeWindow w;
    w.binding.setDefaultPortName("ttyUSB0");
    w.binding.setDefaultCapturePath("/home/user");
    SettingsReader::apply(QString(), w.binding);
    w.TextFontColor = QColor(0x12, 0x34, 0x56);
    w.TerminationString = QByteArray("\x03", 1);
    w.RXDataTimeStampSeparator = QStringLiteral(";");
    w.TxMacros = {"ATZ\tReset"};
    w.Traces = {"Label=A"};
    const QString text = SettingsWriter::compose(w.binding, false, false);
    EXPECT_TRUE(text.contains("\nTextFontColor = &h00123456\n"));
    EXPECT_TRUE(text.contains("\nTerminationString = 03\n"));
    EXPECT_TRUE(text.contains("\nRXDataTimeStampSeparator = 3B\n"));
    EXPECT_TRUE(text.contains("\nTxMacro = ATZ\tReset\n"));

    FakeWindow copy;
    copy.binding.setDefaultCapturePath("/home/user"); // a file's path is taken only if it exists
    SettingsReader::apply(QString(), copy.binding);
    SettingsReader::apply(text, copy.binding);
    EXPECT_EQ(SettingsWriter::compose(copy.binding, false, false).split(u'\n'), text.split(u'\n'));
}
