/*
 * Checks that a settings binding lets the reader and the writer work directly on a window's
 * members. The fake window registers a getter and a setter for some keys and leaves the others to
 * a settings object. Applying text sends values through the setters, and composing text fetches
 * them through the getters. The tests look at both directions and then at a round trip into a
 * second window.
 */
#include "core/SettingsBinding.h"
#include "core/SettingsReader.h"
#include "core/SettingsWriter.h"
#include "settings/SettingsText.h"

#include <gtest/gtest.h>

namespace {

// A member of the key's natural type bound to its key. Integers and words may be int or qint64,
// colours QColor, the bytes of Hex forms QByteArray or a QString of Latin-1 characters.
template<typename T>
void bindValue(SettingsBinding &binding, SettingId id, T *member)
{
    const SettingForm form = SettingsKeyTable::key(id).form;
    // The lambdas keep a pointer to the member, so it must outlive the binding. The getter carries
    // the form because the type alone cannot say whether a QString is text or bytes. The null
    // pointer serves to pass the type T.
    binding.bind(
        id, [member, form] { return SettingsBinding::toVariant(*member, form); },
        [member](const QVariant &v) {
            *member = SettingsBinding::fromVariant(v, static_cast<T *>(nullptr));
        });
}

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
    // Starts away from -1 so that the reset in the TXHistory setter can be seen.
    int TXHistoryIndex = 5;
    // The repeated keys are held in their fields.
    TerminalSettings held;
    QList<qint64> Rates = SettingsMap::standardBaudRates();
    int CustomBaudrate = -1;
    int toolbarShown = 0;
    bool showToolbar = true;

    // Holds lambdas that capture this and pointers to the members, so a window must not be copied
    // or moved once it is built.
    SettingsBinding binding;

    FakeWindow()
    {
        bindValue(binding, SettingId::BaudRate, &BaudRate);
        bindValue(binding, SettingId::Parity, &Parity);
        bindValue(binding, SettingId::RXBufferSize, &RXBufferSize);
        bindValue(binding, SettingId::KeepOnTop, &KeepOnTop);
        bindValue(binding, SettingId::ChartXLimitMax, &ChartXLimitMax);
        bindValue(binding, SettingId::ChartTitle, &ChartTitle);
        bindValue(binding, SettingId::RXDataTimeStampSeparator, &RXDataTimeStampSeparator);
        bindValue(binding, SettingId::TerminationString, &TerminationString);
        bindValue(binding, SettingId::TextFontColor, &TextFontColor);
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
        // Keys with no binding of their own live in held, among them repeated ones such as
        // TxMacro.
        binding.keepFieldsIn(&held);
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
    // Empty text runs the defaults through the setters, which is why the toolbar setter has been
    // called once.
    SettingsReader::apply(QString(), w.binding);
    EXPECT_EQ(w.RXDataTimeStampSeparator, " --> ");
    EXPECT_EQ(w.TerminationString, "\r\n");
    EXPECT_EQ(w.toolbarShown, 1);
    EXPECT_TRUE(w.held.macros.TxMacros.isEmpty());

    // 12345 is not a standard rate, so it also goes to the rate callback. The title keeps
    // everything after the first equals sign, 3A FF becomes a colon and U+00FF, and the colour
    // reads as 00RRGGBB. Two TxMacro lines make a list of two.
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
    EXPECT_EQ(w.held.macros.TxMacros, QStringList({"m1", "m2"}));
    // Only trace 1 is in the text, so place 0 is filled with its default to keep the index equal
    // to the position.
    ASSERT_EQ(w.held.chart.TraceProperties.size(), 2);
    EXPECT_EQ(w.held.chart.TraceProperties.at(0), TraceProperySet(0));
    EXPECT_EQ(w.held.chart.TraceProperties.at(1).DisplayName, "x");
    // A key without a binding keeps its value in its field.
    EXPECT_TRUE(w.binding.flag(SettingId::FlowControlCTS));
    EXPECT_TRUE(w.held.connection.FlowControlCTS);
}

TEST(SettingsBinding, ComposedTextReadsTheBoundMembers)
{
    FakeWindow w;
    w.binding.setDefaultPortName("ttyUSB0");
    w.binding.setDefaultCapturePath("/home/user");
    SettingsReader::apply(QString(), w.binding);
    // These members are changed without telling the binding, so the text can only be right if the
    // writer asks the getters.
    w.TextFontColor = QColor(0x12, 0x34, 0x56);
    w.TerminationString = QByteArray("\x03", 1);
    w.RXDataTimeStampSeparator = QStringLiteral(";");
    w.held.macros.TxMacros = {"ATZ\tReset"};
    w.held.chart.TraceProperties = {TraceProperySet(0)};
    w.held.chart.TraceProperties[0].DisplayName = "A";
    const QString text = SettingsWriter::compose(w.binding, false, false);
    EXPECT_TRUE(text.contains("\nTextFontColor = &h00123456\n"));
    EXPECT_TRUE(text.contains("\nTerminationString = 03\n"));
    EXPECT_TRUE(text.contains("\nRXDataTimeStampSeparator = 3B\n"));
    EXPECT_TRUE(text.contains("\nTxMacro = ATZ\tReset\n"));
    EXPECT_TRUE(text.contains("\nChartTraceProperties = 0:Label=A\tColor="));

    FakeWindow copy;
    copy.binding.setDefaultCapturePath("/home/user"); // a file's path is taken only if it exists
    SettingsReader::apply(QString(), copy.binding);
    SettingsReader::apply(text, copy.binding);
    // Splitting into lines makes a failure show the line that differs.
    EXPECT_EQ(SettingsWriter::compose(copy.binding, false, false).split(u'\n'), text.split(u'\n'));
}
