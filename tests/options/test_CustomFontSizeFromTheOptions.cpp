#include "OptionsFixture.h"

#include "controls/NumberField.h"
#include "core/TerminalCore.h"
#include "options/WinConnOptions.h"
#include "options/winFontSize.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/winTerm.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace {

class CustomFontSize : public OptionsFixture
{
protected:
    // "Other..." chosen in a size menu, the digits typed into the dialog one by one, Return.
    QString typeSize(WinConnOptions *d, QComboBox *popup, const QString &digits)
    {
        choose(popup, "Other...");
        auto *dialog = d->findChild<winFontSize *>();
        if (!dialog)
            return {};
        dialog->txtFontSize()->selectAll();
        QTest::keyClicks(dialog->txtFontSize(), digits);
        const QString shown = dialog->txtFontSize()->text();
        QTest::keyClick(dialog->txtFontSize(), Qt::Key_Return);
        TerminalFactory::flushDeletes();
        return shown;
    }
};

} // namespace

// Sizes up to 999 can be typed and reach the window's settings through the dialog's OK.
TEST_F(CustomFontSize, SizesUpToNineHundredNinetyNine)
{
    window->core().settings().view.TextFontSize = 12;
    WinConnOptions *d = openOptions();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(typeSize(d, d->popTextSize(), "200"), "200");
    EXPECT_EQ(d->popTextSize()->currentText(), "200");
    EXPECT_EQ(typeSize(d, d->popHexSize(), "999"), "999");
    EXPECT_EQ(d->popHexSize()->currentText(), "999");
    // A fourth digit would pass the largest size: it is not taken.
    EXPECT_EQ(typeSize(d, d->pSizeLineMode(), "1000"), "100");
    EXPECT_EQ(d->pSizeLineMode()->currentText(), "100");
    click(d->btnOK());
    EXPECT_EQ(window->core().settings().view.TextFontSize, 200);
    EXPECT_EQ(window->dataViews().HexFontSize(), 999);
    EXPECT_EQ(window->core().settings().view.InputFontSize, 100);
}
