/*
 * Drives the macro manager of a terminal window with simulated mouse and key events, then checks
 * its rows and what reaches the window's macro list. The fixture loads entries into one terminal
 * window, opens the manager as the menu does and hands it to the test; one test constructs the
 * manager directly instead. A stored entry is a single string with a TAB between macro and label,
 * while a row keeps the two parts separately, and much of the checking concerns the way from one
 * form to the other. A closed manager is destroyed by a deferred delete, so pending deletes must
 * be flushed before its end can be checked.
 */
#include "../transmit/PrintQt.h"
#include "TerminalFactory.h"

#include "common/Globals.h"
#include "controls/NewBevelButton.h"
#include "core/TerminalCore.h"
#include "terminal/window/TxMacroSession.h"
#include "terminal/window/WindowMacros.h"
#include "terminal/window/winTerm.h"
#include "windows/transmit/WinMacros.h"

#include <QApplication>
#include <QColor>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

// GoogleTest finds this by argument-dependent lookup, so it stays at global scope beside MacroRow,
// outside the unnamed namespace below. With it a failed comparison of rows prints {macro, label}
// instead of raw bytes.
static void PrintTo(const MacroRow &row, std::ostream *os)
{
    *os << '{';
    PrintTo(row.macro, os);
    *os << ", ";
    PrintTo(row.label, os);
    *os << '}';
}

namespace {

// Builds the expected value for comparisons with rows(): each pair is one row, macro first, and ""
// stands for an empty cell.
QList<MacroRow> rowsOf(std::initializer_list<std::pair<const char *, const char *>> cells)
{
    QList<MacroRow> rows;
    for (const auto &[macro, label] : cells)
        rows.append({QString::fromUtf8(macro), QString::fromUtf8(label)});
    return rows;
}

// GoogleTest constructs a new fixture for each test, so factory and window start fresh every time.
// Within one test the window is shared by all managers opened, which is why openManager resets its
// macros and its changed mark.
class MacroManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = factory.open();
        // The trailing " *" is there on purpose: the manager's title is expected to show the name
        // without it.
        window->setWindowTitle(QStringLiteral("Modem.BrenvaleSettings *"));
    }

    // A manager on the window's macros, shown as the window's menu item shows it.
    WinMacros *openManager(const QStringList &entries)
    {
        TerminalFactory::flushDeletes(); // managers closed before are gone
        window->setTxMacros(entries);
        // Cleared after the entries are loaded, so that a mark found later comes from the manager
        // and not from this preparation.
        window->setContentsChanged(false);
        window->macros().ShowMacroManager();
        // The manager is looked up among the window's children, so one that is closed but still
        // awaiting deletion could be found in place of the new one; the flush above rules that
        // out.
        auto *manager = window->findChild<WinMacros *>();
        EXPECT_NE(manager, nullptr);
        // ASSERT_NE cannot be used in a function that returns a value, so a missing manager is
        // recorded here and null is returned. Callers have to assert on the result before using
        // it.
        if (manager) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(manager));
        }
        return manager;
    }

    // The rectangle is in viewport coordinates, so mouse events built from it go to
    // list->viewport(), not to the list itself. Row and column count from 0.
    static QRect cell(WinMacros *manager, int row, int column)
    {
        QTreeWidget *list = manager->lMacros();
        return list->visualRect(list->model()->index(row, column));
    }

    // Replaces the selection without any mouse press, so no column is pressed on the way. Each row
    // must exist, because topLevelItem returns null outside the list.
    static void select(WinMacros *manager, const QList<int> &rows)
    {
        QTreeWidget *list = manager->lMacros();
        list->clearSelection();
        for (int row : rows)
            list->topLevelItem(row)->setSelected(true);
    }

    // A double click as the system delivers it: a press, then the double click.
    static void doubleClick(QWidget *viewport, const QPoint &at)
    {
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    }

    // Types text into a cell through its in-place editor, as a double click opens it.
    static void typeInto(WinMacros *manager, int row, int column, const QString &text)
    {
        QTreeWidget *list = manager->lMacros();
        doubleClick(list->viewport(), cell(manager, row, column).center());
        // indexWidget also returns an open in-place editor. The cast gives null both when no
        // editor is open and when it is another kind of widget, so the one assertion below covers
        // both.
        auto *editor =
            qobject_cast<QLineEdit *>(list->indexWidget(list->model()->index(row, column)));
        // A failed assertion leaves just this helper; the calling test carries on with its next
        // step.
        ASSERT_NE(editor, nullptr) << "no editor on row " << row << " column " << column;
        // The old text is removed by a key of its own, because keyClicks sends nothing for an
        // empty text. Without the Backspace, typeInto(m, 0, 1, QString()) would leave the label
        // "L1" in place instead of emptying it.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return); // ends the edit, keeping the text
    }

    TerminalFactory factory;
    winTerm *window = nullptr;
};

} // namespace

// The cell being edited is a framed field with its caret after the text, nothing selected.
TEST_F(MacroManager, CellEditorShowsAFrameAndTheCaret)
{
    WinMacros *manager = openManager({"ATZ\\r\tReset"});
    ASSERT_NE(manager, nullptr);
    QTreeWidget *list = manager->lMacros();
    doubleClick(list->viewport(), cell(manager, 0, 1).center());
    auto *editor = qobject_cast<QLineEdit *>(list->indexWidget(list->model()->index(0, 1)));
    ASSERT_NE(editor, nullptr);
    // Qt's item views select the whole text of a line edit when they open it. Running the queued
    // events first makes the checks see the state in which the editor settles.
    QTest::qWait(0);
    EXPECT_TRUE(editor->hasFrame());
    EXPECT_TRUE(editor->autoFillBackground());
    EXPECT_EQ(editor->text(), "Reset");
    EXPECT_FALSE(editor->hasSelectedText());
    // "Reset" has five characters, so position 5 is the end of the text.
    EXPECT_EQ(editor->cursorPosition(), 5);
}

TEST_F(MacroManager, FormHasItsControlsCaptionsAndTitle)
{
    WinMacros *manager = openManager({});
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->windowTitle(), "Transmit Macros (Modem.BrenvaleSettings)");
    EXPECT_EQ(manager->size(), QSize(600, 400));
    EXPECT_EQ(manager->minimumSize(), QSize(400, 200));
    EXPECT_EQ(manager->btnOK()->text(), "OK");
    EXPECT_TRUE(manager->btnOK()->isDefault());
    EXPECT_EQ(manager->btnCancel()->text(), "Cancel");
    EXPECT_EQ(manager->btnHelp()->text(), "Help...");
    EXPECT_EQ(manager->labMacros()->text(), "Macros (double-click to edit, drag to reorder):");
    EXPECT_EQ(manager->btnAdd()->Caption(), "Add...");
    EXPECT_EQ(manager->btnDelete()->Caption(), "Delete");
    EXPECT_TRUE(manager->btnAdd()->isEnabled());
    EXPECT_FALSE(manager->btnDelete()->isEnabled());
    // The controls must also be reachable by object name, independently of the accessors used
    // above.
    for (const char *name :
         {"btnOK", "btnCancel", "labMacros", "lMacros", "btnAdd", "btnDelete", "btnHelp"})
        EXPECT_NE(manager->findChild<QWidget *>(name), nullptr) << name;
    QTreeWidget *list = manager->lMacros();
    EXPECT_EQ(list->headerItem()->text(0), "Macro");
    EXPECT_EQ(list->headerItem()->text(1), "Label");
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(list->dragDropMode(), QAbstractItemView::InternalMove);
    // The macro column takes three quarters of the list at first.
    EXPECT_NEAR(list->header()->sectionSize(0), list->viewport()->width() * 0.75, 2);
    manager->btnCancel()->click();
}

// Six entries give five rows. The empty entry is skipped, "A\tB\tC" loses its third part, "X\t"
// and "plain" both get an empty label, and "\tOnlyLabel" stays because one part is filled. In
// "ATZ\\r" the macro holds a backslash and an r, not a carriage return.
TEST_F(MacroManager, OpeningShowsTheFirstTwoPartsOfEachEntryAndNoEmptyOnes)
{
    WinMacros *manager =
        openManager({"", "A\tB\tC", "X\t", "plain", "\tOnlyLabel", "ATZ\\r\tReset"});
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(
        manager->rows(),
        rowsOf({{"A", "B"}, {"X", ""}, {"plain", ""}, {"", "OnlyLabel"}, {"ATZ\\r", "Reset"}}));
    manager->btnCancel()->click();
}

// The rules on writing back: a row with both cells empty is dropped, a row without a label becomes
// the macro alone with no TAB, and a row without a macro keeps its leading TAB so that the label
// is still read as a label.
TEST_F(MacroManager, OkRewritesTheListByTheRowRulesAndMarksTheWindowChanged)
{
    // One round: before is loaded into the window, edit acts on the open manager, and after is
    // what the window must hold once OK is clicked.
    struct Case
    {
        const char *name;
        QStringList before;
        std::function<void(WinMacros *)> edit;
        QStringList after;
    };
    const Case cases[] = {
        {"untouched rows are written back in their two-part form",
         {"A\tB\tC", "X\t", "plain", "", "\tL"},
         [](WinMacros *) {},
         {"A\tB", "X", "plain", "\tL"}},
        {"typed cells: label emptied, macro emptied, both emptied",
         {"one\tL1", "two\tL2", "three\tL3"},
         [](WinMacros *m) {
             // Emptied rows stay in the list until OK, so the indexes 0 to 2 remain valid through
             // all four edits. Row 0 ends as "one", row 1 as "\tL2", and row 2 disappears on
             // writing.
             typeInto(m, 0, 1, QString());
             typeInto(m, 1, 0, QString());
             typeInto(m, 2, 0, QString());
             typeInto(m, 2, 1, QString());
         },
         {"one", "\tL2"}},
        {"a new row typed in and an edited label",
         {"AT\\r\tHello"},
         [](WinMacros *m) {
             // With one entry loaded and nothing selected, the new row is appended at index 1 and
             // its macro cell opens for editing at once, so the test types straight into that
             // editor.
             m->btnAdd_Action();
             QWidget *editor = m->lMacros()->indexWidget(m->lMacros()->model()->index(1, 0));
             ASSERT_NE(editor, nullptr);
             QTest::keyClicks(editor, "ATZ\\r");
             QTest::keyClick(editor, Qt::Key_Return);
             typeInto(m, 1, 1, "Reset");
         },
         {"AT\\r\tHello", "ATZ\\r\tReset"}},
        {"text still in the editor when OK is pressed is kept",
         {"a"},
         [](WinMacros *m) {
             m->btnAdd_Action();
             QWidget *editor = m->lMacros()->indexWidget(m->lMacros()->model()->index(1, 0));
             ASSERT_NE(editor, nullptr);
             // No Return follows, so the text exists only in the open editor when OK is clicked,
             // and OK has to commit it before reading the rows.
             QTest::keyClicks(editor, "typed");
         },
         {"a", "typed"}},
        {"every row deleted",
         {"a", "b"},
         [](WinMacros *m) {
             select(m, {0, 1});
             m->btnDelete_Action();
         },
         {}},
        {"a TAB or line break pasted into a cell cannot split or break the entry",
         {"x"},
         [](WinMacros *m) {
             // Set on the item directly, past the editor. The TAB becomes one space and the CR LF
             // pair also becomes a single space, so "A\tB\r\nC" is written as "A B C"; the label
             // "L\t1\n2" becomes "L 1 2".
             m->lMacros()->topLevelItem(0)->setText(0, "A\tB\r\nC");
             m->lMacros()->topLevelItem(0)->setText(1, "L\t1\n2");
         },
         {"A B C\tL 1 2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WinMacros *manager = openManager(c.before);
        ASSERT_NE(manager, nullptr);
        QPointer<WinMacros> alive(manager);
        // Both spies start after the entries are loaded, so that loading is not counted, and
        // before the edit, so that an edit which applied something early would push the count
        // above 1.
        QSignalSpy applied(manager, &WinMacros::macrosApplied);
        QSignalSpy rebuilt(window->macros().txMacros(), &TxMacroSession::macroStateChanged);
        c.edit(manager);
        manager->btnOK()->click();
        EXPECT_EQ(window->TxMacros(), c.after);
        EXPECT_TRUE(window->ContentsChanged());
        EXPECT_EQ(applied.count(), 1);
        EXPECT_EQ(rebuilt.count(), 1); // the macro drop-down and menus rebuild
        // Closing merely schedules the deletion, so it has to be run before the QPointer can turn
        // null.
        TerminalFactory::flushDeletes();
        EXPECT_TRUE(alive.isNull()); // OK closes the window
    }
}

TEST_F(MacroManager, CancelEscapeAndTheCloseBoxLeaveTheMacrosAlone)
{
    const QStringList entries = {"AT\tHello", "ATZ"};
    const std::function<void(WinMacros *)> ways[] = {
        [](WinMacros *m) { m->btnCancel()->click(); },
        [](WinMacros *m) { QTest::keyClick(m, Qt::Key_Escape); },
        [](WinMacros *m) { m->close(); },
    };
    for (const auto &leave : ways) {
        WinMacros *manager = openManager(entries);
        ASSERT_NE(manager, nullptr);
        QPointer<WinMacros> alive(manager);
        // Each way out is tried with a finished edit in row 0 and, after the Add below, a new row
        // whose editor is still open. Neither may reach the window.
        typeInto(manager, 0, 0, "changed");
        manager->btnAdd_Action();
        leave(manager);
        TerminalFactory::flushDeletes();
        EXPECT_TRUE(alive.isNull());
        EXPECT_EQ(window->TxMacros(), entries);
        EXPECT_FALSE(window->ContentsChanged());
    }
}

TEST_F(MacroManager, AddAppendsOrInsertsAboveTheSelectionAndEditsTheMacroCell)
{
    WinMacros *manager = openManager({"a", "b", "c", "d"});
    ASSERT_NE(manager, nullptr);
    QTreeWidget *list = manager->lMacros();

    manager->btnAdd_Action();
    ASSERT_EQ(list->topLevelItemCount(), 5);
    EXPECT_EQ(list->topLevelItem(4)->text(0), "");
    EXPECT_NE(list->indexWidget(list->model()->index(4, 0)), nullptr);
    // Ends the edit without any text. The empty row stays in the list, and rows() still reports it
    // below, although OK would not write it.
    QTest::keyClick(list->indexWidget(list->model()->index(4, 0)), Qt::Key_Return);

    // The new row takes index 2, the place of "c", which moves to 3. Together with the row
    // appended before, that makes six rows.
    select(manager, {2});
    manager->btnAdd_Action();
    EXPECT_EQ(manager->rows(),
              rowsOf({{"a", ""}, {"b", ""}, {"", ""}, {"c", ""}, {"d", ""}, {"", ""}}));
    EXPECT_NE(list->indexWidget(list->model()->index(2, 0)), nullptr);
    manager->btnCancel()->click();
}

TEST_F(MacroManager, DeleteRemovesTheSelectedRowsAndSelectsTheRowThatMovesUp)
{
    struct Case
    {
        const char *name;
        int rowCount;
        QList<int> selected;
        QStringList left;
        // The row that ends up where the first deleted one was: deleting 1 and 3 of six leaves r0,
        // r2, r4, r5 and selects index 1, now r2. After deleting 2 and 3 of four, index 2 no
        // longer exists, so the last remaining row, 1, is selected.
        int selectedAfter; // -1: nothing selected
    };
    const Case cases[] = {
        {"second and fourth of six", 6, {1, 3}, {"r0", "r2", "r4", "r5"}, 1},
        {"the last two", 4, {2, 3}, {"r0", "r1"}, 1},
        {"the only row", 1, {0}, {}, -1},
        {"nothing selected", 2, {}, {"r0", "r1"}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList entries;
        for (int i = 0; i < c.rowCount; ++i)
            entries.append(QStringLiteral("r%1").arg(i));
        WinMacros *manager = openManager(entries);
        ASSERT_NE(manager, nullptr);
        select(manager, c.selected);
        manager->btnDelete_Action();
        QStringList left;
        for (const MacroRow &row : manager->rows())
            left.append(row.macro);
        EXPECT_EQ(left, c.left);
        const QList<QTreeWidgetItem *> selected = manager->lMacros()->selectedItems();
        if (c.selectedAfter < 0) {
            EXPECT_TRUE(selected.isEmpty());
        } else {
            // An assertion, because first() below must not be called on an empty list.
            ASSERT_EQ(selected.size(), 1);
            EXPECT_EQ(manager->lMacros()->indexOfTopLevelItem(selected.first()), c.selectedAfter);
        }
        manager->btnCancel()->click();
    }
}

TEST_F(MacroManager, DeleteAndBackspaceKeysDeleteOneRowAfterAnother)
{
    WinMacros *manager = openManager({"a", "b", "c"});
    ASSERT_NE(manager, nullptr);
    QTreeWidget *list = manager->lMacros();
    list->setFocus();
    select(manager, {0});
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(manager->rows(), rowsOf({{"b", ""}, {"c", ""}}));
    // No new selection is made between the keys: deleting "a" selected "b", so this key removes
    // "b" and the next one "c".
    QTest::keyClick(list, Qt::Key_Backspace);
    EXPECT_EQ(manager->rows(), rowsOf({{"c", ""}}));
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_TRUE(manager->rows().isEmpty());
    QTest::keyClick(list, Qt::Key_Delete); // an empty list stays empty
    EXPECT_TRUE(manager->rows().isEmpty());
    manager->btnCancel()->click();
}

TEST_F(MacroManager, PressesInTheListDecideDeleteAndTheColumnADoubleClickEdits)
{
    WinMacros *manager = openManager({"a\tA", "b\tB"});
    ASSERT_NE(manager, nullptr);
    QTreeWidget *list = manager->lMacros();
    QWidget *viewport = list->viewport();

    QTest::mouseClick(viewport, Qt::LeftButton, {}, cell(manager, 1, 1).center());
    EXPECT_TRUE(manager->btnDelete()->isEnabled());
    EXPECT_EQ(manager->clickedColumn, 1);

    // A point 40 pixels below the last row hits the empty part of the list, where a click clears
    // the selection and so disables Delete.
    const QPoint below(cell(manager, 1, 0).center().x(), cell(manager, 1, 0).bottom() + 40);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, below);
    EXPECT_FALSE(manager->btnDelete()->isEnabled());

    // A double click edits the cell of the selected row in the column pressed.
    doubleClick(viewport, cell(manager, 0, 1).center());
    EXPECT_NE(list->indexWidget(list->model()->index(0, 1)), nullptr);
    QTest::keyClick(list->indexWidget(list->model()->index(0, 1)), Qt::Key_Escape);

    // Beside the columns, or with no row selected, it opens nothing.
    select(manager, {0});
    // An x beyond the viewport lies in no column, which gives -1. Row 0 is selected here, so the
    // missing column alone makes the double click return false; further down it is the other way
    // round, with a column pressed but no row selected.
    manager->lMacros_MouseDown(viewport->width() + 50, 5);
    EXPECT_EQ(manager->clickedColumn, -1);
    EXPECT_FALSE(manager->lMacros_DoubleClick());
    list->clearSelection();
    manager->lMacros_MouseDown(5, 5);
    EXPECT_FALSE(manager->lMacros_DoubleClick());
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            EXPECT_EQ(list->indexWidget(list->model()->index(row, column)), nullptr);
    manager->btnCancel()->click();
}

TEST_F(MacroManager, RowsAreDraggableButTakeNoChildren)
{
    WinMacros *manager = openManager({"a", "b"});
    ASSERT_NE(manager, nullptr);
    // An item that accepted drops would take the dragged row as its child, and it would no longer
    // be a top-level row.
    const Qt::ItemFlags flags = manager->lMacros()->topLevelItem(0)->flags();
    EXPECT_TRUE(flags.testFlag(Qt::ItemIsDragEnabled));
    EXPECT_TRUE(flags.testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(flags.testFlag(Qt::ItemIsDropEnabled)); // a drop lands between rows
    manager->btnCancel()->click();
}

TEST_F(MacroManager, OpenedForAnotherWindowEditsTheTerminalAndKeepsThePlainTitle)
{
    QWidget options;
    window->setTxMacros({"old"});
    // The first argument is the widget the manager is opened for, the second the terminal whose
    // macros it edits. The terminal has a title from SetUp, yet the manager's title leaves it out
    // because it was not opened for the terminal itself.
    auto *manager = new WinMacros(&options, window);
    EXPECT_EQ(manager->windowTitle(), "Transmit Macros");
    manager->lMacros()->topLevelItem(0)->setText(1, "Label");
    manager->btnOK()->click();
    EXPECT_EQ(window->TxMacros(), QStringList({"old\tLabel"}));
    EXPECT_TRUE(window->ContentsChanged());
}

TEST_F(MacroManager, GridSeparatesColumnsDownToTheBottomAndRowsOnlyWhereRowsAre)
{
    WinMacros *manager = openManager({"a\tA", "b\tB"});
    ASSERT_NE(manager, nullptr);
    QTreeWidget *list = manager->lMacros();
    const QImage image = list->viewport()->grab().toImage();
    const bool dark = list->palette().color(QPalette::Window).lightness() < 128;
    const QColor grid = dark ? QColor(0x44, 0x44, 0x44) : QColor(0xD9, 0xD9, 0xD9);
    // The last pixel column of the macro section: a section 300 wide has its line at x = 299.
    const int separator = list->header()->sectionSize(0) - 1;
    const QRect last = list->visualItemRect(list->topLevelItem(1));
    // Two row heights below the last row, where there are no items. With a bottom of 59 and a
    // height of 30 this is y = 119, which must still lie inside the image to be read.
    const int emptyY = last.bottom() + 2 * last.height();
    ASSERT_LT(emptyY, image.height());
    const int textFreeX = separator - 3; // right of the short macro texts, left of the separator
    EXPECT_EQ(image.pixelColor(separator, emptyY), grid);
    EXPECT_EQ(image.pixelColor(textFreeX, last.bottom()), grid);
    // Where a third row would have its bottom line; no line may be drawn there, while the column
    // separator above does continue.
    EXPECT_NE(image.pixelColor(textFreeX, last.bottom() + last.height()), grid);
    // The rows are half as tall again as the style's rows, and a little more.
    EXPECT_GE(last.height(), list->fontMetrics().height() * 1.3);
    manager->btnCancel()->click();
}

// A manager opens above terminals only while one of them is kept on top.
TEST_F(MacroManager, FloatsOnlyWhileATerminalIsKeptOnTop)
{
    // The second false shows that the hint does not stick after a round on top. The setting is
    // changed before each manager is opened, and every round opens a new one.
    for (bool onTop : {false, true, false}) {
        window->core().settings().frame.KeepOnTop = onTop;
        EXPECT_EQ(Globals::TopMostWindowsExist(), onTop);
        WinMacros *manager = openManager({QStringLiteral("a")});
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop) << onTop;
        manager->close();
    }
}
