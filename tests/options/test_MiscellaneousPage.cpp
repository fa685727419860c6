/*
 * Checks the miscellaneous page by opening the dialog, changing controls and comparing the
 * settings after OK or Cancel. The switches share one table of control names and settings, so one
 * loop covers them all. The two number fields behave differently: the refresh interval is forced
 * into a range, while the reconnect delay is stored as entered. Every case opens a new dialog,
 * because OK and Cancel close the one before.
 */
#include "OptionsFixture.h"

#include "controls/NumberField.h"
#include "core/SettingsBinding.h"
#include "core/TerminalCore.h"
#include "options/WinConnOptions.h"
#include "terminal/window/winTerm.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using Id = SettingId;

// Pairs each check box, looked up by name, with the setting it shows. A switch added to the page
// is tested once it has a line here.
const struct
{
    const char *control;
    SettingId setting;
} Switches[] = {
    {"chkSkipPortCheck", Id::SkipPortCheck},
    {"chkAutoConnect", Id::AutoConnect},
    {"chkAutoDisconnect", Id::AutoDisconnect},
    {"chkAutoReconnect", Id::AutoReconnect},
    {"chkUseConnErrorNotifications", Id::UseConnectionErrorNotifications},
    {"chkErrorsLogToWindow", Id::ErrorsLogToWindow},
    {"chkErrorsLogToCaptureFile", Id::ErrorsLogToCaptureFile},
    {"chkUnpauseOnSend", Id::UnpauseOnSend},
    {"chkPreventWindowClosure", Id::PreventWindowClosure},
    {"chkShowConnectionTimer", Id::ShowConnectionTimer},
    {"chkShowRxTxByteCounts", Id::ShowRxTxByteCounts},
    {"chkResetStatsWhenPortOpens", Id::ResetStatisticsWhenPortOpens},
    {"chkShowCaptureFile", Id::ShowCaptureFileName},
};

class MiscellaneousOptions : public OptionsFixture
{
protected:
    // Puts text in through the clipboard and the paste key, as a user would. The selection makes
    // it replace the old number, and the clipboard keeps the text afterwards.
    void paste(NumberField *field, const QString &text)
    {
        QApplication::clipboard()->setText(text);
        field->selectAll();
        QTest::keySequence(field, QKeySequence::Paste);
    }
};

} // namespace

TEST_F(MiscellaneousOptions, EverySwitchRoundTrips)
{
    SettingsBinding &s = window->settings();
    // Each of the 13 rounds has exactly one switch on, so a box tied to the wrong setting shows up
    // as a mismatch.
    for (const auto &on : Switches) {
        SCOPED_TRACE(on.control);
        // The entries are compared by address, so both loops must use references. A copy would
        // never equal the entry it came from.
        for (const auto &sw : Switches)
            s.setSettingValue(sw.setting, &sw == &on);
        WinConnOptions *dialog = openOptions();
        ASSERT_NE(dialog, nullptr);
        for (const auto &sw : Switches)
            EXPECT_EQ(dialog->control<QCheckBox>(sw.control)->isChecked(), &sw == &on)
                << sw.control;
        // Turning every box over makes OK store the reverse pattern, one off and the rest on, so
        // each switch is written in both states.
        for (const auto &sw : Switches)
            dialog->control<QCheckBox>(sw.control)->toggle();
        click(dialog->btnOK());
        for (const auto &sw : Switches)
            EXPECT_EQ(s.flag(sw.setting), &sw != &on) << sw.control;
    }
}

TEST_F(MiscellaneousOptions, RefreshIntervalIsHeldTo10To10000)
{
    window->setRefreshInterval(100);
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->txtRefreshInterval()->text(), "100");
    EXPECT_EQ(dialog->txtRefreshInterval()->MaxVal, 10000);
    // Closes the dialog so that the first case below opens one of its own.
    dialog->btnCancel_Action();
    // Values outside the range move to the nearer end: 5 and -50 become 10, 20000 becomes 10000.
    // An empty field gives 10, and 12.9 loses its fraction.
    const struct
    {
        QString text;
        bool pasted;
        int stored;
    } cases[] = {{"5", false, 10},    {"", false, 10},        {"10000", false, 10000},
                 {"250", false, 250}, {"20000", true, 10000}, {"12.9", true, 12},
                 {"-50", true, 10}};
    for (const auto &c : cases) {
        dialog = openOptions();
        ASSERT_NE(dialog, nullptr);
        if (c.pasted)
            paste(dialog->txtRefreshInterval(), c.text);
        else
            dialog->txtRefreshInterval()->setText(c.text);
        click(dialog->btnOK());
        EXPECT_EQ(window->RefreshInterval(), c.stored) << c.text.toStdString();
        // The running timer takes the new interval with the same OK and stays active.
        EXPECT_EQ(window->ConnectionTimer()->interval(), c.stored) << c.text.toStdString();
        EXPECT_TRUE(window->ConnectionTimer()->isActive());
    }
}

TEST_F(MiscellaneousOptions, ReconnectDelayIsTakenAsItStands)
{
    // Unlike the refresh interval, nothing is limited here: -5 stays -5 and 25000 stays 25000. An
    // empty field is stored as 0.
    const struct
    {
        QString text;
        int stored;
    } cases[] = {{"", 0}, {"0", 0}, {"-5", -5}, {"25000", 25000}, {"300", 300}};
    for (const auto &c : cases) {
        WinConnOptions *dialog = openOptions();
        ASSERT_NE(dialog, nullptr);
        paste(dialog->txtAutoReconnectDelay(), c.text.isEmpty() ? "0" : c.text);
        if (c.text.isEmpty())
            dialog->txtAutoReconnectDelay()->clear();
        click(dialog->btnOK());
        EXPECT_EQ(window->core().settings().connection.AutoReconnectDelay, c.stored)
            << c.text.toStdString();
    }
}

TEST_F(MiscellaneousOptions, EveryOkMarksTheWindowChangedAndKeepOnTopActsAtOnce)
{
    // Cleared first, so the mark seen after OK comes from that OK, although no control was
    // changed.
    window->setContentsChanged(false);
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    click(dialog->btnOK());
    EXPECT_TRUE(window->ContentsChanged());
    // Shows that the window starts without the flag, which gives the last check its meaning.
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    window->setContentsChanged(false);
    dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    click(dialog->chkKeepOnTop());
    click(dialog->btnCancel());
    EXPECT_FALSE(window->ContentsChanged()); // Cancel changes nothing
    EXPECT_FALSE(window->core().settings().frame.KeepOnTop);

    dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    // The cancelled tick was not kept, so one click switches the box on again.
    click(dialog->chkKeepOnTop());
    click(dialog->btnOK());
    EXPECT_TRUE(window->core().settings().frame.KeepOnTop);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}
