#include "OptionsFixture.h"

#include "core/SettingsBinding.h"
#include "core/TerminalCore.h"
#include "options/FontsPage.h"
#include "options/OptionsForm.h"
#include "options/WinConnOptions.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/winTerm.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

bool installed(const QString &family)
{
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

QFont fixedFont()
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

QString fixedFontFamily()
{
    return QFontInfo(fixedFont()).family();
}

} // namespace

// A fresh window's fonts ("Monaco") are missing here: the page shows their names chosen, drawn in
// the fixed-width font, the sizes the window draws with and a preview in a font that exists; OK
// keeps the names.
TEST_F(OptionsFixture, MissingFontsKeepTheirNamesAndShowRealSizes)
{
    ASSERT_FALSE(installed("Monaco"));
    window->core().settings().view.TextFont = "Monaco";
    window->core().settings().view.TextFontSize = 0;
    window->core().settings().view.InputFontSize = 0;
    window->settings().setSettingValue(SettingId::HexFont, QString("Monaco"));
    window->settings().setSettingValue(SettingId::HexFontSize, 0);
    WinConnOptions *d = openOptions();
    ASSERT_NE(d, nullptr);
    for (QComboBox *popup : {d->popFont(), d->popHexFont()}) {
        EXPECT_EQ(popup->currentText(), "Monaco");
        EXPECT_EQ(OptionsForm::rows(popup).count("Monaco"), 1);
        const QFont rowFont = popup->itemData(popup->currentIndex(), Qt::FontRole).value<QFont>();
        EXPECT_EQ(QFontInfo(rowFont).family(), fixedFontFamily());
    }
    const int ownSize = QFontInfo(fixedFont()).pointSize();
    EXPECT_GT(ownSize, 0);
    EXPECT_EQ(d->popTextSize()->currentText(), "12");
    EXPECT_EQ(d->pSizeLineMode()->currentText(), QString::number(ownSize));
    EXPECT_EQ(d->popHexSize()->currentText(), QString::number(ownSize));
    const QList<QWidget *> previews{d->lSource(), d->lHex()};
    for (QWidget *preview : previews) {
        const QFontInfo shown(preview->font());
        EXPECT_TRUE(installed(shown.family())) << shown.family().toStdString();
        EXPECT_TRUE(QFontMetrics(preview->font()).inFontUcs4('A'));
        EXPECT_GT(shown.pointSize(), 0);
    }
    EXPECT_EQ(QFontInfo(d->lSource()->font()).pointSize(), 12);

    click(d->btnOK());
    EXPECT_EQ(window->core().settings().view.TextFont, "Monaco");
    EXPECT_EQ(window->dataViews().HexFont(), "Monaco");
    // The sizes shown were not touched: the system's size stays stored.
    EXPECT_EQ(window->core().settings().view.TextFontSize, 0);
    EXPECT_EQ(window->core().settings().view.InputFontSize, 0);
    EXPECT_EQ(window->dataViews().HexFontSize(), 0);
}

// An empty stored name (from an older file) is the fixed-width font, and is stored as its name.
TEST_F(OptionsFixture, AnEmptyFontNameIsNeverStored)
{
    window->core().settings().view.TextFont = "";
    window->settings().setSettingValue(SettingId::HexFont, QString());
    WinConnOptions *d = openOptions();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->popFont()->currentText(), fixedFontFamily());
    EXPECT_EQ(d->popHexFont()->currentText(), fixedFontFamily());
    click(d->btnOK());
    EXPECT_EQ(window->core().settings().view.TextFont, fixedFontFamily());
    EXPECT_EQ(window->dataViews().HexFont(), fixedFontFamily());
    EXPECT_FALSE(fixedFontFamily().isEmpty());
}
