/*
 * Checks the page that lists the terminals a window forwards to. The window keeps three lists
 * matched by index: names, source letters and destination letters. Opening the dialog turns each
 * index into a row with four boxes, and OK writes all three lists back from the rows. Rows are
 * added from a menu and removed by button or Backspace, and none of this reaches the window before
 * OK.
 */
#include "OptionsFixture.h"
#include "core/TerminalCore.h"

#include "controls/NewBevelButton.h"
#include "options/WinConnOptions.h"
#include "terminal/window/winTerm.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

class ForwardingOptions : public OptionsFixture
{
protected:
    static QStringList titles(const QTreeWidget *list)
    {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(2);
        return texts;
    }
    // Writes a row's boxes as four marks: source R, source T, destination R, destination T. A
    // source of "R" with a destination of "T" gives "x..x".
    static QString boxes(const QTreeWidgetItem *row)
    {
        QString marks;
        // Column 2 is left out because it holds the terminal's name.
        for (int column : {0, 1, 3, 4})
            marks += row->checkState(column) == Qt::Checked ? 'x' : '.';
        return marks;
    }
    // Clicks inside the name column, away from the boxes, so the row is selected and no box is
    // switched. The rectangle and the column position are both in viewport coordinates, which is
    // why the click goes to the viewport.
    void clickRow(QTreeWidget *list, int row, Qt::KeyboardModifiers keys = {})
    {
        const QRect cell = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, keys,
                          QPoint(list->columnViewportPosition(2) + 10, cell.center().y()));
    }
};

} // namespace

TEST_F(ForwardingOptions, EntriesFillTheBoxesAndOkWritesTheParallelLists)
{
    window->ForwardTerminals = {"Left", "Right", "Gone window"};
    // Two sources for three terminals. The letters count in either case and order, so "tr" ticks
    // both source boxes.
    window->core().rx().ForwardSources = {"tr", "R"};
    // "x" holds neither R nor T, so it ticks nothing and is written back as an empty text.
    window->core().rx().ForwardDestinations = {"x", "T", "RT"};
    window->OpenForwardPorts = true;
    WinConnOptions *d = openOptions();
    ASSERT_NE(d, nullptr);
    QTreeWidget *list = d->lTerminals();
    EXPECT_EQ(list->headerItem()->text(2), "Destination Terminal");
    EXPECT_EQ(titles(list), QStringList({"Left", "Right", "Gone window"}));
    EXPECT_EQ(boxes(list->topLevelItem(0)), "xx..");
    EXPECT_EQ(boxes(list->topLevelItem(1)), "x..x");
    EXPECT_EQ(boxes(list->topLevelItem(2)), "..xx"); // a missing source entry reads as empty
    EXPECT_TRUE(d->chkOpenForwardPorts()->isChecked());
    list->topLevelItem(1)->setCheckState(1, Qt::Checked);
    click(d->chkOpenForwardPorts());
    click(d->btnOK());
    EXPECT_EQ(window->ForwardTerminals, QStringList({"Left", "Right", "Gone window"}));
    // Every entry is rewritten from the boxes: "tr" becomes "RT", "R" with the T box added becomes
    // "RT", and the missing third entry becomes an empty text, so the lists are equally long
    // again.
    EXPECT_EQ(window->core().rx().ForwardSources, QStringList({"RT", "RT", ""}));
    EXPECT_EQ(window->core().rx().ForwardDestinations, QStringList({"", "T", "RT"}));
    EXPECT_FALSE(window->OpenForwardPorts);
}

TEST_F(ForwardingOptions, AddOffersOtherWindowsAndInsertsAboveTheSelection)
{
    winTerm *second = factory.open();
    second->setWindowTitle("Second");
    winTerm *third = factory.open();
    // The asterisks are not part of the name offered in the menu.
    third->setWindowTitle("*Third*");
    winTerm *listed = factory.open();
    // Differs from the stored "Listed" only in letter case, and still counts as listed.
    listed->setWindowTitle("LISTED");
    window->ForwardTerminals = {"Listed", "Other"};
    window->core().rx().ForwardSources = {"R", "R"};
    window->core().rx().ForwardDestinations = {"T", "T"};
    WinConnOptions *d = openOptions();
    ASSERT_NE(d, nullptr);
    QTreeWidget *list = d->lTerminals();
    // An empty choice picks nothing and just returns what the menu offers. The result is sorted
    // because the order of the menu is not tested.
    QStringList offered = pickFromMenu(d->btnAddTerm(), QString());
    offered.sort();
    EXPECT_EQ(offered, QStringList({"Second", "Third"})); // not itself, not listed ones

    // The selected row is the place to insert: "Third" takes index 1 and "Other" moves to 2.
    clickRow(list, 1);
    EXPECT_TRUE(d->btnDeleteTerm()->isEnabled());
    pickFromMenu(d->btnAddTerm(), "Third");
    EXPECT_EQ(titles(list), QStringList({"Listed", "Third", "Other"}));
    EXPECT_EQ(boxes(list->topLevelItem(1)), "....");
    // With nothing selected the new row goes to the end.
    list->clearSelection();
    pickFromMenu(d->btnAddTerm(), "Second");
    EXPECT_EQ(titles(list), QStringList({"Listed", "Third", "Other", "Second"}));
    // Both other windows are now in the list, so nothing is left to offer.
    EXPECT_TRUE(pickFromMenu(d->btnAddTerm(), QString()).isEmpty());

    // Rows 0 and 2 go with one Backspace; the row now at 0 is selected.
    clickRow(list, 0);
    // Control adds row 2 to the selection instead of replacing row 0.
    clickRow(list, 2, Qt::ControlModifier);
    QTest::keyClick(list, Qt::Key_Backspace);
    EXPECT_EQ(titles(list), QStringList({"Third", "Second"}));
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems().first()->text(2), "Third");
    // A press below the rows disables Delete.
    click(list->viewport(), QPoint(20, list->viewport()->height() - 3));
    EXPECT_FALSE(d->btnDeleteTerm()->isEnabled());
    click(d->btnOK());
    EXPECT_EQ(window->ForwardTerminals, QStringList({"Third", "Second"}));
    // The "R" entries went with their deleted rows and did not slide onto the rows that stayed.
    // The two left were added without a ticked box.
    EXPECT_EQ(window->core().rx().ForwardSources, QStringList({"", ""}));
}

TEST_F(ForwardingOptions, CancelKeepsTheListAndAnEmptyListStoresEmptyLists)
{
    window->ForwardTerminals = {"A"};
    window->core().rx().ForwardSources = {"R"};
    window->core().rx().ForwardDestinations = {"R"};
    WinConnOptions *d = openOptions();
    ASSERT_NE(d, nullptr);
    QTreeWidget *list = d->lTerminals();
    clickRow(list, 0);
    click(d->btnDeleteTerm());
    EXPECT_EQ(list->topLevelItemCount(), 0);
    click(d->btnDeleteTerm()); // on the empty list: nothing
    click(d->btnCancel());
    EXPECT_EQ(window->ForwardTerminals, QStringList{"A"});
    // The cancelled dialog is finished with, so d has to point to the new one, which is filled
    // from the unchanged lists.
    d = openOptions();
    ASSERT_NE(d, nullptr);
    d->lTerminals()->clear();
    click(d->btnOK());
    // No rows give three empty lists, not lists that hold one empty text.
    EXPECT_TRUE(window->ForwardTerminals.isEmpty());
    EXPECT_TRUE(window->core().rx().ForwardSources.isEmpty());
    EXPECT_TRUE(window->core().rx().ForwardDestinations.isEmpty());
}
