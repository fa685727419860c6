/*
 * Checks the toolbar options against the window's live toolbar. A case builds the toolbar from a
 * comma-separated configuration and then opens the dialog, whose list starts with the items found
 * on that toolbar. Rows are deleted, added or moved there. OK writes the row names back as the
 * configuration and rebuilds the toolbar, while Cancel leaves both as they were.
 */
#include "OptionsFixture.h"

#include "controls/NewBevelButton.h"
#include "core/SettingsBinding.h"
#include "core/TerminalCore.h"
#include "options/ToolbarPage.h"
#include "options/WinConnOptions.h"
#include "terminal/toolbar/BetterToolBar.h"
#include "terminal/toolbar/BetterToolbarButton.h"
#include "terminal/window/WindowToolbar.h"
#include "terminal/window/winTerm.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

namespace {

// Puts the toolbar into a known state and reduces list rows and toolbar items to plain names, so
// that the two can be compared in order.
class ToolbarOptions : public OptionsFixture
{
protected:
    // The configuration has to be set before InitializeToolbar(), which builds from it. Labels
    // start switched off, so one click on their box must turn them on.
    void useToolbar(const QString &config)
    {
        window->core().settings().toolbar.ToolbarConfig = config;
        window->core().settings().toolbar.ShowToolbarButtonLabels = false;
        window->toolbar().InitializeToolbar();
    }
    static QStringList rows(const QTreeWidget *list)
    {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(0);
        return texts;
    }
    // The toolbar's items by name, spacers by their kind (their own names carry a number).
    QStringList itemKinds() const
    {
        QStringList names = BetterToolBar::itemNames(window->mWinTermToolBar());
        // Only digits at the end are cut. Without this, two separators would have different names
        // and could not be compared with the configuration.
        for (QString &name : names)
            name.remove(QRegularExpression("\\d+$"));
        return names;
    }
    static QPoint rowCentre(QTreeWidget *list, int row)
    {
        return list->visualItemRect(list->topLevelItem(row)).center();
    }
    // With the Control key in keys, the click adds the row to the selection instead of replacing
    // it.
    void clickRow(QTreeWidget *list, int row, Qt::KeyboardModifiers keys = {})
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, keys, rowCentre(list, row));
    }
};

} // namespace

TEST_F(ToolbarOptions, RowsComeFromTheLiveToolbarAndOkRebuildsIt)
{
    // The repeated Connect and the unknown NoSuchButton are left out of the toolbar, so eight
    // names give six rows.
    useToolbar("New,Open,Separator,Connect,Connect,NoSuchButton,Space,Help");
    WinConnOptions *d = openOptions();
    ASSERT_NE(d, nullptr);
    QTreeWidget *list = d->lToolbarButtons();
    EXPECT_EQ(rows(list), QStringList({"New", "Open", "Separator", "Connect", "Space", "Help"}));
    EXPECT_FALSE(d->btnDelete()->isEnabled());
    EXPECT_FALSE(list->topLevelItem(0)->icon(0).isNull());
    // While the dialog is open the toolbar's buttons show no help texts.
    for (QAction *item : window->mWinTermToolBar()->actions())
        EXPECT_TRUE(item->toolTip().isEmpty()) << item->objectName().toStdString();

    clickRow(list, 1);
    EXPECT_TRUE(d->btnDelete()->isEnabled());
    clickRow(list, 3, Qt::ControlModifier);
    QTest::keyClick(list, Qt::Key_Backspace); // both selected rows go
    EXPECT_EQ(rows(list), QStringList({"New", "Separator", "Space", "Help"}));
    // Open and Connect, at rows 1 and 3, are gone. The selection settles on the row now at the
    // first removed index, 1, which is Separator.
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems().first()->text(0), "Separator");
    click(d->chkShowToolbarButtonLabels());
    click(d->btnOK());
    EXPECT_EQ(window->core().settings().toolbar.ToolbarConfig, "New,Separator,Space,Help");
    EXPECT_EQ(itemKinds(), QStringList({"New", "Separator", "Space", "Help"}));
    EXPECT_TRUE(window->core().settings().toolbar.ShowToolbarButtonLabels);
}

TEST_F(ToolbarOptions, AddOffersUnlistedButtonsAndInsertsAboveTheSelection)
{
    useToolbar("New,Open,Save,Connect,Help");
    WinConnOptions *d = openOptions();
    ASSERT_NE(d, nullptr);
    QTreeWidget *list = d->lToolbarButtons();
    // The empty name picks no entry; the call only reads what the menu offers.
    QStringList offered = pickFromMenu(d->btnAdd(), QString());
    EXPECT_FALSE(offered.contains("New"));
    EXPECT_FALSE(offered.contains("Connect"));
    EXPECT_TRUE(offered.contains("Print"));
    EXPECT_TRUE(offered.contains("ConnectionToggle")); // names, not labels
    EXPECT_EQ(offered.mid(offered.size() - 3), QStringList({"Separator", "Space", "FlexSpace"}));
    // The buttons come in their fixed order.
    QStringList fixed;
    // The expected entries are the window's buttons in their own order, less the five already
    // listed. The separator and the two spacers follow them in the menu and are cut off before the
    // comparison.
    for (BetterToolbarButton *button : window->toolbar().toolBarButtons()) {
        if (!QStringList({"New", "Open", "Save", "Connect", "Help"}).contains(button->objectName()))
            fixed << button->objectName();
    }
    EXPECT_EQ(offered.first(offered.size() - 3), fixed);

    // Open is at row 1, so Print goes between New and Open.
    clickRow(list, 1);
    pickFromMenu(d->btnAdd(), "Print");
    EXPECT_EQ(rows(list), QStringList({"New", "Print", "Open", "Save", "Connect", "Help"}));
    list->clearSelection();
    // With nothing selected the rows go to the end. Separator may be added repeatedly, whereas a
    // button such as Print leaves the menu once it is listed.
    pickFromMenu(d->btnAdd(), "Separator");
    pickFromMenu(d->btnAdd(), "Separator");
    EXPECT_EQ(rows(list).mid(6), QStringList({"Separator", "Separator"}));
    EXPECT_FALSE(pickFromMenu(d->btnAdd(), QString()).contains("Print"));

    // Rows move by dragging, only between rows: the offscreen platform has no drag and drop, so
    // the move a drop makes is done here and OK must keep the new order.
    EXPECT_EQ(list->dragDropMode(), QAbstractItemView::InternalMove);
    EXPECT_FALSE(list->topLevelItem(0)->flags() & Qt::ItemIsDropEnabled);
    // The row is taken out before the insertion, so index 2 counts in the shortened list: New
    // lands behind Print and Open.
    list->insertTopLevelItem(2, list->takeTopLevelItem(0));
    EXPECT_EQ(rows(list).mid(0, 3), QStringList({"Print", "Open", "New"}));
    click(d->btnOK());
    EXPECT_EQ(window->core().settings().toolbar.ToolbarConfig,
              "Print,Open,New,Save,Connect,Help,Separator,Separator");
    EXPECT_EQ(itemKinds(), window->core().settings().toolbar.ToolbarConfig.split(','));
}

TEST_F(ToolbarOptions, EmptyListHiddenToolbarAndCancel)
{
    useToolbar("New,Open");
    WinConnOptions *d = openOptions();
    ASSERT_NE(d, nullptr);
    QTreeWidget *list = d->lToolbarButtons();
    clickRow(list, 0);
    click(d->btnDelete());
    // The first press removed New and left Open selected, so the second needs no further click.
    click(d->btnDelete());
    EXPECT_TRUE(rows(list).isEmpty());
    click(d->btnCancel());
    EXPECT_FALSE(window->toolbar().toolButton("New")->toolTip().isEmpty()); // help texts are back
    EXPECT_EQ(window->core().settings().toolbar.ToolbarConfig, "New,Open");
    EXPECT_EQ(itemKinds(), QStringList({"New", "Open"}));

    d = openOptions();
    ASSERT_NE(d, nullptr);
    // Emptying the list directly leaves OK without rows to store, and the configuration becomes an
    // empty string.
    d->lToolbarButtons()->clear();
    d->chkShowToolbar()->setChecked(false);
    click(d->btnOK());
    EXPECT_EQ(window->core().settings().toolbar.ToolbarConfig, "");
    // isHidden() reports the toolbar's own state, whereas isVisible() would also depend on its
    // window being shown.
    EXPECT_TRUE(window->mWinTermToolBar()->isHidden());
    EXPECT_FALSE(window->settings().flag(SettingId::ShowToolbar));
}
