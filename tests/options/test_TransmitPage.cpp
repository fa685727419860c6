/*
 * Checks the transmit options and the conversions behind them. Delays and the echo timeout are
 * stored in microseconds but shown and typed in milliseconds, byte strings appear as hex pairs,
 * and a packet size out of range is corrected with a warning. Tables test the static functions of
 * TransmitPage directly; the dialog cases then follow values from the settings into the fields
 * and, through OK, back again. Warnings are read from factory.dialogs(), which is cleared before
 * those that matter are counted.
 */
#include "Gone.h"
#include "OptionsFixture.h"

#include "controls/HexField.h"
#include "controls/NumberField.h"
#include "core/SettingsBinding.h"
#include "options/TransmitPage.h"
#include "options/WinConnOptions.h"
#include "terminal/window/winTerm.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

using Id = SettingId;

// Adds nothing to the fixture; it gives these cases a test suite name of their own.
class TransmitOptions : public OptionsFixture
{
};

// Sends the paste keys instead of calling setText(), so the text arrives the way a user's paste
// does. Selecting everything first makes it replace the old content. The clipboard's earlier text
// is lost.
void paste(QLineEdit *field, const QString &text)
{
    QApplication::clipboard()->setText(text);
    field->selectAll();
    QTest::keySequence(field, QKeySequence::Paste);
}

} // namespace

TEST_F(TransmitOptions, EveryPropertyRoundTrips)
{
    SettingsBinding &s = window->settings();
    s.setSettingValue(Id::TXCharDelayEnabled, true);
    // With 1000 microseconds to the millisecond, 1500 is shown as 1.5, and the line delay of 2000
    // as 2.
    s.setSettingValue(Id::TXCharDelay, 1500);
    s.setSettingValue(Id::TXLineDelay, 2000);
    s.setSettingValue(Id::TXLineDelayChars, QByteArray("\r\n"));
    s.setSettingValue(Id::TXLineDelayMatchAllChars, true);
    s.setSettingValue(Id::TXPacketDelay, 1);
    s.setSettingValue(Id::TXPacketSize, 512);
    s.setSettingValue(Id::WaitForRemoteEcho, true);
    s.setSettingValue(Id::RemoteEchoTimeout, 0);
    s.setSettingValue(Id::TerminateSendString, true);
    s.setSettingValue(Id::TerminationString, QByteArray("\x03", 1));
    WinConnOptions *d = openOptions();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->chkTXCharDelayEnabled()->isChecked());
    EXPECT_EQ(d->txtTXCharDelay()->text(), "1.5");
    EXPECT_EQ(d->txtTXLineDelay()->text(), "2");
    EXPECT_EQ(d->txtTXLineDelayChars()->text(), "0D 0A");
    EXPECT_TRUE(d->chkTXLineDelayMatchAll()->isChecked());
    EXPECT_EQ(d->txtTXPacketDelay()->text(), "0.001");
    EXPECT_EQ(d->txtTXPacketSize()->text(), "512");
    EXPECT_EQ(d->txtRemoteEchoTimeout()->text(), "0");
    EXPECT_EQ(d->txtTerminationString()->text(), "03");
    EXPECT_FALSE(d->chkSendTextSoundEnable()->isChecked());

    // Each box is clicked once and so changes over: the character delay, switched on above, ends
    // off, and the line delay ends on.
    for (QCheckBox *box :
         {d->chkTXCharDelayEnabled(), d->chkTXLineDelayEnabled(), d->chkTXLineDelayMatchAll(),
          d->chkTXPacketDelayEnabled(), d->chkWaitForRemoteEcho(), d->chkTerminateSendString(),
          d->chkSendTextSoundEnable()})
        click(box);
    d->txtTXLineDelay()->setText("2.5");
    d->txtTXPacketSize()->setText("1024");
    d->txtTerminationString()->setText("0d0a");
    click(d->btnOK());
    EXPECT_FALSE(s.flag(Id::TXCharDelayEnabled));
    EXPECT_TRUE(s.flag(Id::TXLineDelayEnabled));
    EXPECT_FALSE(s.flag(Id::TXLineDelayMatchAllChars));
    EXPECT_TRUE(s.flag(Id::TXPacketDelayEnabled));
    EXPECT_FALSE(s.flag(Id::WaitForRemoteEcho));
    EXPECT_FALSE(s.flag(Id::TerminateSendString));
    EXPECT_TRUE(s.flag(Id::SendTextSoundEnable));
    EXPECT_EQ(s.integer(Id::TXCharDelay), 1500); // untouched fields come back as they were
    EXPECT_EQ(s.integer(Id::TXLineDelay), 2500);
    EXPECT_EQ(s.integer(Id::TXPacketDelay), 1);
    EXPECT_EQ(s.integer(Id::RemoteEchoTimeout), 0);
    EXPECT_EQ(s.bytes(Id::TXLineDelayChars), QByteArray("\r\n"));
    EXPECT_EQ(s.integer(Id::TXPacketSize), 1024);
    EXPECT_EQ(s.bytes(Id::TerminationString), QByteArray("\r\n"));
    // All values were within their limits, so OK raised no warning.
    EXPECT_TRUE(factory.dialogs().entries().isEmpty());
}

TEST_F(TransmitOptions, MillisecondsShownMicrosecondsKept)
{
    const struct
    {
        // The shown text has no needless zeros or decimal point: 2000 gives "2", while 1 needs all
        // three decimals.
        qint64 micro;
        const char *shown;
    } shown[] = {{0, "0"}, {1500, "1.5"}, {2000, "2"}, {1, "0.001"}, {10000000, "10000"}};
    for (const auto &c : shown)
        EXPECT_EQ(TransmitPage::milliseconds(c.micro), c.shown) << c.micro;
    const struct
    {
        // Parts of a microsecond are lost, so 1.2345 gives 1234. Text that is not a number counts
        // as 0, and anything above 10000 milliseconds is held at 10000000. There is no lower limit
        // here: -3 gives -3000.
        const char *text;
        qint64 micro;
    } read[] = {{"0.5", 500}, {"2.5", 2500},       {"1.2345", 1234}, {"", 0},
                {"abc", 0},   {"12345", 10000000}, {"-3", -3000},    {"10000", 10000000}};
    for (const auto &c : read)
        EXPECT_EQ(TransmitPage::microseconds(c.text), c.micro) << c.text;
}

TEST_F(TransmitOptions, PacketSizeIsCorrectedWithOneWarning)
{
    const QString zero = "The transmit packet size must be larger than zero.";
    const QString maximum = "The transmit packet size must not exceed the maximum of 1,048,576.";
    const struct
    {
        // Sizes are held between 1 and the maximum. Zero, an empty field and negative numbers all
        // become 1 with the same warning, and 1048577, one too many, becomes 1048576. Dropping a
        // fraction is no reason to warn: 64.9 quietly gives 64.
        const char *text;
        qint64 size;
        QString warning;
    } cases[] = {{"1048576", 1048576, ""},
                 {"1048577", 1048576, maximum},
                 {"99999999", 1048576, maximum},
                 {"0", 1, zero},
                 {"", 1, zero},
                 {"-4", 1, zero},
                 {"64.9", 64, ""},
                 {"1", 1, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared on each pass, so the count below belongs to this entry alone.
        factory.dialogs().clear();
        EXPECT_EQ(TransmitPage::packetSize(c.text, 1048576), c.size);
        const QList<QJsonObject> warnings = factory.dialogs().entries();
        ASSERT_EQ(warnings.size(), c.warning.isEmpty() ? 0 : 1);
        if (!warnings.isEmpty()) {
            EXPECT_EQ(warnings.first()["title"].toString(), "Brenvale - Warning");
            EXPECT_EQ(warnings.first()["message"].toString(), c.warning);
            EXPECT_EQ(warnings.first()["explanation"].toString(),
                      "Please select a different size.");
        }
    }
    // Through the dialog: the receive buffer's warning comes first, the dialog still closes.
    WinConnOptions *d = openOptions();
    ASSERT_NE(d, nullptr);
    // A QPointer becomes null when its object is destroyed, so the closing of the dialog can be
    // checked without touching a deleted object.
    QPointer<WinConnOptions> guard(d);
    factory.dialogs().clear();
    paste(d->txtRXBuffer(), "0");
    // Both sizes are out of range, so one OK must raise two warnings. Their order is checked
    // below, and 2000000 is stored as the maximum.
    paste(d->txtTXPacketSize(), "2000000");
    click(d->btnOK());
    EXPECT_TRUE(gone(guard));
    EXPECT_EQ(window->settings().integer(Id::TXPacketSize), 1048576);
    const QList<QJsonObject> warnings = factory.dialogs().entries();
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings.at(0)["message"].toString().contains("receive buffer"));
    EXPECT_EQ(warnings.at(1)["message"].toString(), maximum);
}

TEST_F(TransmitOptions, FieldsTakeTheirLimitsAndKeys)
{
    WinConnOptions *d = openOptions();
    ASSERT_NE(d, nullptr);
    // These four fields share one range in milliseconds; its upper end of 10000 matches the
    // 10000000 microseconds at which the conversion stops.
    for (NumberField *field : {d->txtTXCharDelay(), d->txtTXLineDelay(), d->txtTXPacketDelay(),
                               d->txtRemoteEchoTimeout()}) {
        SCOPED_TRACE(field->objectName().toStdString());
        EXPECT_TRUE(field->AllowDecimals);
        EXPECT_TRUE(field->LimitRange);
        EXPECT_EQ(field->MinVal, 0);
        EXPECT_EQ(field->MaxVal, 10000);
        field->clear();
        // The sixth digit would make 100000 and is refused. The point is accepted, but either 5
        // after it would exceed 10000, so "10000." remains.
        QTest::keyClicks(field, "100000.55");
        EXPECT_EQ(field->text(), "10000."); // digits that go beyond 10000 are refused
    }
    NumberField *size = d->txtTXPacketSize();
    EXPECT_FALSE(size->AllowDecimals);
    EXPECT_EQ(size->MaxVal, 1048576);
    size->clear();
    // After 1048576 the next 0 would pass the maximum, the point is refused because decimals are
    // off, and the 5 would again be too much.
    QTest::keyClicks(size, "10485760.5");
    EXPECT_EQ(size->text(), "1048576");
    EXPECT_EQ(d->chkTXLineDelayMatchAll()->parentWidget(), d->cvSettings(5));
    EXPECT_EQ(d->chkWaitForRemoteEcho()->toolTip().count('"'), 2);
    EXPECT_TRUE(d->txtTXCharDelay()->toolTip().endsWith("10000\n"));
    EXPECT_TRUE(d->labTXCharDelay()->toolTip().endsWith("10000"));

    // Return in a field is OK, with what was typed.
    QPointer<WinConnOptions> guard(d);
    d->txtTXPacketDelay()->setText("7");
    QTest::keyClick(d->txtTXPacketDelay(), Qt::Key_Return);
    EXPECT_TRUE(gone(guard));
    // The 7 milliseconds typed are stored as 7000 microseconds.
    EXPECT_EQ(window->settings().integer(Id::TXPacketDelay), 7000);
}

TEST_F(TransmitOptions, HexTerminationStringsReadBackAsBytes)
{
    const struct
    {
        // Spaces may fall anywhere and letters may be small. A leftover digit makes a byte of its
        // own, so "0D0" ends in a zero byte, which the expected value can hold only because its
        // length is given.
        const char *text;
        QByteArray bytes;
    } cases[] = {{"0D 0A", "\r\n"},
                 {"0d0a", "\r\n"},
                 {"0 D0A", "\r\n"},
                 {"0D0", QByteArray("\r\0", 2)},
                 {"", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        WinConnOptions *d = openOptions();
        ASSERT_NE(d, nullptr);
        // The same text goes into both hex fields, so one OK shows that each is read by the same
        // rules into its own setting.
        d->txtTerminationString()->setText(c.text);
        d->txtTXLineDelayChars()->setText(c.text);
        click(d->btnOK());
        EXPECT_EQ(window->settings().bytes(Id::TerminationString), c.bytes);
        EXPECT_EQ(window->settings().bytes(Id::TXLineDelayChars), c.bytes);
    }
}
