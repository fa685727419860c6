/*
 * Exercises searching from the dialog down to the selection in the view. Text typed into the plain
 * or the hex dialog goes into the window's FindState when the search is started; the search then
 * selects the match and records its position, from which Find Next goes on. A search that finds
 * nothing shows up as a Beep in the handler log. The viewer mode decides which dialog opens, so
 * tests switch the view before opening it.
 */
#include "HandlerLog.h"
#include "LongRun.h"
#include "RxMoreWindow.h"
#include "terminal/window/WindowDataViews.h"

#include "capture/FindState.h"
#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "receive/CircularStringBuffer.h"
#include "terminal/HexView.h"
#include "terminal/window/WindowPrinting.h"
#include "windows/find/WinFind.h"
#include "windows/find/WinFindHex.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class Find : public ::testing::Test
{
protected:
    void SetUp() override
    {
        w = t.window();
        w->resize(700, 500);
        w->show();
    }
    // The end is exclusive, as in QTextCursor: "bc" at the start of "abcabc" with its leading a is
    // (1, 3).
    std::pair<int, int> plainSelection() const
    {
        const QTextCursor c = w->dataViews().txtData()->textCursor();
        return {c.selectionStart(), c.selectionEnd()};
    }
    // Counts since the fixture was made, so expected numbers within one test add up instead of
    // starting again after each search.
    int beeps() const { return int(log->names.count("Beep")); }
    // Opens the dialog through the window's own action and then looks for a child of the wanted
    // type. The result is null when another kind of dialog opened, so callers assert it before
    // use.
    template<class Dialog>
    Dialog *openDialog()
    {
        EXPECT_TRUE(w->printing()._FindFind_Action());
        return w->findChild<Dialog *>();
    }
    void findNext() { EXPECT_TRUE(w->printing()._FindFindNext_Action()); }

    RxMoreWindow t;
    winTerm *w = nullptr;
    // Must stay declared after t: members are initialised in order and the log needs t's window,
    // and in the reverse order of destruction the log goes first.
    std::unique_ptr<HandlerLog> log = std::make_unique<HandlerLog>(t.window());
};

TEST_F(Find, PlainDialogStartsAtTheTopAndFindNextWraps)
{
    t.receive("abcabc");
    // The trailing " *" of the window title is left out of the dialog's title.
    w->setWindowTitle("Untitled_1 *");
    WinFind *dialog = openDialog<WinFind>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Find... (Untitled_1)");
    EXPECT_EQ(dialog->txtFind()->placeholderText(), "Enter Text to find");
    // The search ignores case: "BC" matches "bc" at 1 and at 4.
    QTest::keyClicks(dialog->txtFind(), "BC");
    QTest::keyClick(dialog->txtFind(), Qt::Key_Return);
    EXPECT_EQ(plainSelection(), std::make_pair(1, 3));
    EXPECT_EQ(w->findState().FindPos(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->findChild<WinFind *>(), nullptr);
    findNext();
    EXPECT_EQ(plainSelection(), std::make_pair(4, 6));
    // Nothing follows the match at 4, so the search goes on from the top and finds 1 again,
    // without a beep.
    findNext();
    EXPECT_EQ(plainSelection(), std::make_pair(1, 3));
    EXPECT_EQ(beeps(), 0);
}

TEST_F(Find, ThePlainDialogOpensWithTheLastTextAndCancelKeepsTheSearch)
{
    t.receive("one two one");
    w->findState().setSearchString("one");
    // In "one two one" the second "one" starts at 8.
    w->findState().setFindPos(8);
    WinFind *dialog = openDialog<WinFind>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->txtFind()->text(), "one");
    EXPECT_EQ(dialog->txtFind()->selectedText(), "one");
    // The old text is selected, so typing replaces it in the field; Escape then drops the entry
    // and FindState keeps both text and position.
    QTest::keyClicks(dialog->txtFind(), "two");
    QTest::keyClick(dialog->txtFind(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->findChild<WinFind *>(), nullptr);
    EXPECT_EQ(w->findState().SearchString(), "one");
    EXPECT_EQ(w->findState().FindPos(), 8);
}

TEST_F(Find, NothingFoundBeepsAndAnEmptySearchBeepsAtFindNext)
{
    t.receive("abc");
    findNext(); // no search text yet
    EXPECT_EQ(beeps(), 1);
    w->findState().setSearchString("zz");
    w->findState().setFindPos(0);
    w->DoFind();
    EXPECT_EQ(beeps(), 2);
    EXPECT_EQ(w->findState().FindPos(), 0);
    // Chart and raster views have no search and no beep.
    w->core().settings().view.ViewerMode = 2;
    findNext();
    w->core().settings().view.ViewerMode = 3;
    w->DoFind();
    EXPECT_EQ(beeps(), 2);
    // Holds when the action reports false as well as when it reports true but opens no dialog.
    EXPECT_FALSE(w->printing()._FindFind_Action() && w->findChild<QDialog *>());
}

// A match over the place where the view went on with a very long line in another paragraph is
// found at its place in the received text and selected as it stands there.
TEST_F(Find, AMatchInsideAVeryLongLineIsFoundAndSelectedWhole)
{
    const QByteArray line = longRun(12000);
    // The buffer is raised well above the 12000 characters of the run so that the start of the
    // line is still there when it is searched.
    w->core().settings().receive.RXBufferSize = 100000;
    w->core().RXBuffer()->SetSize(100000);
    t.receive("head " + line + " tail\r\n");
    // The received "\r\n" counts as one character in the plain text, so the expected text ends in
    // a single "\n".
    const QString text = QString::fromLatin1("head " + line + " tail\n");
    for (const qsizetype at : {4090, 8185, 11990}) {
        const QString wanted = text.mid(at, 16);
        // The 16 characters cut out at one place may also occur earlier in the run. As start()
        // searches from the top and case is ignored, the expected position is the first such
        // occurrence, not necessarily the place of the cut.
        const qsizetype first = text.indexOf(wanted, 0, Qt::CaseInsensitive);
        w->findState().start(wanted);
        w->printing().DoFind();
        EXPECT_EQ(w->findState().FindPos(), first) << at;
        EXPECT_EQ(w->dataViews().txtData()->selectedPlainText(), text.mid(first, 16)) << at;
    }
    EXPECT_EQ(beeps(), 0);
}

TEST_F(Find, HexDialogFindsBytesAndSelectsThem)
{
    // The 64 zero bytes put 41, 42 and 43 at indices 64, 65 and 66.
    QByteArray data(64, '\0');
    data += "\x41\x42\x43";
    t.receive(data);
    w->SwitchViewerMode(1);
    WinFindHex *dialog = openDialog<WinFindHex>();
    ASSERT_NE(dialog, nullptr);
    dialog->radioStringFormat(1)->click();
    // Only hex digits are kept: the x, the blank and the g go, and the remaining 4, 2, 4 are
    // grouped as "42 4".
    QTest::keyClicks(dialog->txtFind(), "42x g4");
    EXPECT_EQ(dialog->txtFind()->toPlainText(), "42 4");
    QTest::keyClick(dialog->txtFind(), Qt::Key_Return); // swallowed in hex
    QTest::keyClicks(dialog->txtFind(), "3");
    EXPECT_EQ(dialog->txtFind()->toPlainText(), "42 43");
    // Shift with Return starts the search from the hex dialog, where Return alone does not.
    QTest::keyClick(dialog->txtFind(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(w->findState().SearchFormat(), 1);
    EXPECT_EQ(w->dataViews().hexView().HexCharClicked(), (std::array<int, 2>{65, 66}));
    // In the hex view the position is that of the match's last byte, 66, and not of its first, 65.
    EXPECT_EQ(w->findState().FindPos(), 66);
    const int perRow = w->listData()->bytesPerRow();
    ASSERT_GT(perRow, 0);
    // The row of the match becomes the top row: with 16 bytes a row that is 65 / 16 = 4. A list
    // too short to scroll that far stops at its maximum.
    EXPECT_EQ(w->listData()->verticalScrollBar()->value(),
              qMin(65 / perRow, w->listData()->verticalScrollBar()->maximum()));
    // Find Next starts after the match: nothing more, a beep; the selection stays.
    findNext();
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(w->dataViews().hexView().HexCharClicked(), (std::array<int, 2>{65, 66}));
}

TEST_F(Find, HexEntryRegroupsAsItIsTyped)
{
    t.receive("x");
    w->SwitchViewerMode(1);
    // Set before the dialog opens, because the dialog takes its format from FindState at that
    // point.
    w->findState().setSearchFormat(1);
    WinFindHex *dialog = openDialog<WinFindHex>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->radioStringFormat(1)->isChecked());
    QPlainTextEdit *entry = dialog->txtFind();
    // The blank comes only with the third digit, never behind a complete pair, and the caret stays
    // at the end of the text.
    const QStringList shown = {"1", "12", "12 3"};
    for (int i = 0; i < 3; ++i) {
        QTest::keyClicks(entry, QString::number(i + 1));
        EXPECT_EQ(entry->toPlainText(), shown[i]);
        EXPECT_EQ(entry->textCursor().position(), shown[i].size());
    }
    entry->clear();
    QTest::keyClicks(entry, "a1b2");
    EXPECT_EQ(entry->toPlainText(), "A1 B2");
    entry->clear();
    // Text inserted in one go is cleaned in the same way: the colons go, and the digits are set in
    // capitals and pairs.
    entry->insertPlainText("de:ad:be:ef");
    EXPECT_EQ(entry->toPlainText(), "DE AD BE EF");
    entry->clear();
    entry->insertPlainText("12x");
    EXPECT_EQ(entry->toPlainText(), "12");
    // Backspace after the 2 of "12 34".
    entry->setPlainText("12 34");
    QTextCursor c = entry->textCursor();
    c.setPosition(2);
    entry->setTextCursor(c);
    // The 2 goes, the remaining digits 1, 3, 4 are paired anew as "13 4", and the caret stays
    // behind the 1.
    QTest::keyClick(entry, Qt::Key_Backspace);
    EXPECT_EQ(entry->toPlainText(), "13 4");
    EXPECT_EQ(entry->textCursor().position(), 1);
}

TEST_F(Find, SwitchingTheFormatConvertsAndKeepsTheCaret)
{
    t.receive("x");
    w->SwitchViewerMode(1);
    WinFindHex *dialog = openDialog<WinFindHex>();
    ASSERT_NE(dialog, nullptr);
    QPlainTextEdit *entry = dialog->txtFind();
    // Each character becomes two digits and a blank, so caret 2 in "ABCD" moves to 2 * 3 = 6,
    // before the third pair. At the end of "AB" there is no last blank, which gives 5. Going back,
    // caret 3 in "41 42 43" is behind one pair and becomes 1.
    const struct
    {
        const char *text;
        int caret;
        int to;
        const char *converted;
        int caretAfter;
    } cases[] = {
        {"AB", 2, 1, "41 42", 5},
        {"ABCD", 2, 1, "41 42 43 44", 6},
        {"41 42 43", 3, 0, "ABC", 1},
        {"41 42 43", 8, 0, "ABC", 3},
    };
    for (const auto &c : cases) {
        // Starts from the other format so that the click below is a real change. The text is set
        // afterwards, since a change of format converts whatever the field holds.
        dialog->radioStringFormat(1 - c.to)->setChecked(true);
        entry->setPlainText(c.text);
        QTextCursor cursor = entry->textCursor();
        cursor.setPosition(c.caret);
        entry->setTextCursor(cursor);
        dialog->radioStringFormat(c.to)->click();
        EXPECT_EQ(entry->toPlainText(), c.converted) << c.text;
        EXPECT_EQ(entry->textCursor().position(), c.caretAfter) << c.text;
    }
    // Option with Return toggles the format; in Plain, Return is a line break.
    dialog->radioStringFormat(0)->setChecked(true);
    entry->setPlainText("A");
    entry->moveCursor(QTextCursor::End);
    QTest::keyClick(entry, Qt::Key_Return, Qt::AltModifier);
    EXPECT_TRUE(dialog->radioStringFormat(1)->isChecked());
    EXPECT_EQ(entry->toPlainText(), "41");
    dialog->radioStringFormat(0)->setChecked(true);
    entry->moveCursor(QTextCursor::End);
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_EQ(entry->toPlainText(), "A\n");
}

TEST_F(Find, HexDialogOpensInTheLastFormatWithTheLastText)
{
    t.receive("x");
    w->SwitchViewerMode(1);
    w->findState().setSearchFormat(1);
    w->findState().setSearchString("a1:zz");
    WinFindHex *dialog = openDialog<WinFindHex>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->txtFind()->toPlainText(), "A1");
    // The field showed the cleaned "A1", but Cancel writes nothing back, so the stored text is
    // still "a1:zz".
    dialog->btnCancel()->click();
    EXPECT_EQ(w->findState().SearchString(), "a1:zz");
    EXPECT_EQ(w->findState().SearchFormat(), 1);
}

TEST_F(Find, HexTextColumnSearchIgnoresCase)
{
    t.receive("..Hello\x01world");
    w->SwitchViewerMode(1);
    // The dot matches the byte 01, which the text column shows as a dot. The o is at 6 and the w
    // at 8, so the match is 6 to 8.
    w->findState().setSearchString("o.W");
    w->findState().setSearchFormat(0);
    w->findState().setFindPos(0);
    w->DoFind();
    EXPECT_EQ(w->dataViews().hexView().HexCharClicked(), (std::array<int, 2>{6, 8}));
    EXPECT_EQ(w->findState().FindPos(), 8);
}

} // namespace
