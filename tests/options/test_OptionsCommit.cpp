// The pages edit a copy of the terminal's settings: OK writes what they changed and nothing else,
// so a setting changed elsewhere while the dialog is open (by automation, say) keeps that value.
#include "OptionsFixture.h"

#include "core/TerminalCore.h"
#include "options/WinConnOptions.h"
#include "terminal/window/winTerm.h"

#include <QCheckBox>
#include <QPushButton>

#include <functional>

namespace {

struct Case
{
    const char *key;
    const char *value;
    std::function<QVariant(const TerminalSettings &)> field;
    QVariant expected;
};

QList<Case> changedElsewhere()
{
    using S = TerminalSettings;
    return {
        {"LocalEcho", "True", [](const S &s) { return s.transmit.LocalEcho; }, true},
        {"LoopbackRXData", "True", [](const S &s) { return s.receive.LoopbackRXData; }, true},
        {"AutoReconnectDelay", "2500", [](const S &s) { return s.connection.AutoReconnectDelay; },
         2500},
        {"CaptureFormat", "Hex", [](const S &s) { return s.capture.CaptureFormat; }, 1},
        {"ShowToolbarButtonLabels", "False",
         [](const S &s) { return s.toolbar.ShowToolbarButtonLabels; }, false},
        {"ForwardTimestamps", "True", [](const S &s) { return s.forwarding.ForwardTimestamps; },
         true},
    };
}

using OptionsCommit = OptionsFixture;

} // namespace

TEST_F(OptionsCommit, OkKeepsWhatChangedElsewhereAndWritesWhatThePagesChanged)
{
    for (const Case &c : changedElsewhere()) {
        SCOPED_TRACE(c.key);
        WinConnOptions *dialog = openOptions();
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(c.field(window->core().settings()), c.expected);
        // The user turns on Auto Connect; automation changes another setting meanwhile.
        dialog->chkAutoConnect()->setChecked(!window->core().settings().connection.AutoConnect);
        const bool autoConnect = dialog->chkAutoConnect()->isChecked();
        ASSERT_TRUE(window->SetParameter(QString::fromLatin1(c.key), QString::fromLatin1(c.value)));
        EXPECT_NE(window->core().settings().connection.AutoConnect, autoConnect)
            << "the page wrote before OK";
        dialog->btnOK()->click();
        EXPECT_EQ(c.field(window->core().settings()), c.expected);
        EXPECT_EQ(window->core().settings().connection.AutoConnect, autoConnect);
        window->ApplySettings(QString()); // factory defaults for the next case
    }
}

TEST_F(OptionsCommit, CancelWritesNothingTheUserChanged)
{
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    const bool before = window->core().settings().transmit.LocalEcho;
    dialog->chkEcho()->setChecked(!before);
    dialog->btnCancel()->click();
    EXPECT_EQ(window->core().settings().transmit.LocalEcho, before);
}
