// A stored font size of 0 stands for the system's size. The Fonts page shows the size the window
// draws with instead; OK must give back what the user did not change, not that number.
#include "OptionsFixture.h"

#include "core/SettingsBinding.h"
#include "core/TerminalCore.h"
#include "options/WinConnOptions.h"
#include "options/winFontSize.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/winTerm.h"

#include "controls/NumberField.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

// Finds the first line of the settings text for the key, or gives an empty string if there is
// none. The " = " belongs to the prefix, so a longer key that merely begins with this one does not
// match.
QString settingLine(winTerm *window, const QString &key)
{
    const QStringList lines = window->RetrieveSettings(false, false).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(key + QStringLiteral(" = ")))
            return line;
    }
    return {};
}

} // namespace

// Each case starts from three sizes of 0, does something in the dialog and presses OK. A size that
// the user really chose is stored, as 14 is for the text, and the others must still be 0 although
// the pop-ups showed another number.
TEST_F(OptionsFixture, OkKeepsSizesTheUserDidNotTouch)
{
    const struct
    {
        const char *what;
        std::function<void(OptionsFixture &, WinConnOptions *)> touch;
        // The sizes expected in the settings after OK, where 0 means that the system's size was
        // kept.
        int text, input, hex;
    } cases[] = {
        {"nothing touched", [](OptionsFixture &, WinConnOptions *) {}, 0, 0, 0},
        {"another page changed",
         [](OptionsFixture &f, WinConnOptions *d) { f.choose(d->PopBaudrate(), "19200"); }, 0, 0,
         0},
        {"text size chosen",
         [](OptionsFixture &f, WinConnOptions *d) { f.choose(d->popTextSize(), "14"); }, 14, 0, 0},
        {"row 0 chosen for the hex view",
         [](OptionsFixture &f, WinConnOptions *d) {
             // Goes to 14 first, so that the choice of "0" is a real change and not a repeat of
             // what was there.
             f.choose(d->popHexSize(), "14");
             f.choose(d->popHexSize(), "0");
         },
         0, 0, 0},
        {"input size chosen and chosen back",
         [](OptionsFixture &f, WinConnOptions *d) {
             // Read from the pop-up because the number depends on the size the window draws with.
             // Choosing it again must bring back the stored 0, not store the number shown.
             const QString shown = d->pSizeLineMode()->currentText();
             f.choose(d->pSizeLineMode(), "30");
             f.choose(d->pSizeLineMode(), shown);
         },
         0, 0, 0},
        {"Other... cancelled",
         [](OptionsFixture &f, WinConnOptions *d) {
             f.choose(d->popTextSize(), "Other...");
             auto *dialog = d->findChild<winFontSize *>();
             // Inside a lambda this assertion leaves only the lambda, so the case would still go
             // on to OK and the checks below.
             ASSERT_NE(dialog, nullptr);
             QTest::keyClick(dialog->txtFontSize(), Qt::Key_Escape);
             TerminalFactory::flushDeletes();
         },
         0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The sizes as a settings file without them leaves them: the system's size everywhere.
        window->ApplySettings(QStringLiteral("TextFontSize = 0\nInputFontSize = 0\n"
                                             "HexFontSize = 0\n"));
        // Makes sure the reset worked, as the case that chooses 14 leaves that size in the window
        // for the next round.
        ASSERT_EQ(window->core().settings().view.TextFontSize, 0);
        WinConnOptions *dialog = openOptions();
        ASSERT_NE(dialog, nullptr);
        // The pop-ups show the sizes the views draw with, never "0".
        EXPECT_NE(dialog->popTextSize()->currentText(), "0");
        c.touch(*this, dialog);
        click(dialog->btnOK());
        EXPECT_EQ(window->core().settings().view.TextFontSize, c.text);
        EXPECT_EQ(window->core().settings().view.InputFontSize, c.input);
        EXPECT_EQ(window->dataViews().HexFontSize(), c.hex);
        // Looks at the written settings as well, so that the number shown in the dialog cannot
        // slip into a saved file while the values in memory are right.
        EXPECT_EQ(settingLine(window, "TextFontSize"),
                  QStringLiteral("TextFontSize = %1").arg(c.text));
        EXPECT_EQ(settingLine(window, "HexFontSize"),
                  QStringLiteral("HexFontSize = %1").arg(c.hex));
        TerminalFactory::flushDeletes();
    }
}

// Sizes of their own stay what they were beside a 0.
TEST_F(OptionsFixture, OkKeepsStoredSizesBesideTheSystemSize)
{
    // Mixes the two kinds: 15 and 9 are sizes of their own and 0 is the system's. An untouched OK
    // must treat each by itself, neither replacing the 0 with a number nor resetting the others to
    // 0.
    window->core().settings().view.TextFontSize = 15;
    window->core().settings().view.InputFontSize = 0;
    window->settings().setSettingValue(SettingId::HexFontSize, 9);
    WinConnOptions *dialog = openOptions();
    ASSERT_NE(dialog, nullptr);
    click(dialog->btnOK());
    EXPECT_EQ(window->core().settings().view.TextFontSize, 15);
    EXPECT_EQ(window->core().settings().view.InputFontSize, 0);
    EXPECT_EQ(window->dataViews().HexFontSize(), 9);
}
