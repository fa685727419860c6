/*
 * Drives the plain and the hex view of a terminal window through font zoom, context menus,
 * copying, saving, selection and the bell. Data enters with receive, the tests then call the
 * handlers of the data views or send events, and the results are read from the views, the
 * clipboard, saved files or recorded dialogs. Both views share one selected byte range, kept by
 * the hex view, where -1 means no position. Keyboard modifiers and file dialogs are answered by
 * static hooks, which the two helper types install and remove again.
 */
#include "FifoGuard.h"
#include "LongRun.h"
#include "RxMoreWindow.h"

#include "app/App.h"
#include "common/FileChooser.h"
#include "controls/NewEditField.h"
#include "core/SettingsBinding.h"
#include "core/TerminalCore.h"
#include "receive/CircularStringBuffer.h"
#include "terminal/HexView.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/winTerm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Pretends that the given modifier keys are held for as long as the object lives. The destructor
// removes the query altogether and does not bring back an earlier one, so two of these must not
// overlap.
struct ModifiersHeld
{
    explicit ModifiersHeld(Qt::KeyboardModifiers held)
    {
        App::setKeyboardModifiersQuery([held] { return held; });
    }
    ~ModifiersHeld() { App::setKeyboardModifiersQuery(nullptr); }
};

// Answers each file dialog with one path and records the titles and start locations asked for. The
// installed responder points to this object, so it must not be copied or moved while in use; the
// destructor takes the responder out again.
struct ChooserAnswer
{
    explicit ChooserAnswer(QString path)
    {
        FileChooser::setResponder(
            [this, path](FileChooser::Kind, const QString &title, const QString &start) {
                titles << title;
                starts << start;
                return path;
            });
    }
    ~ChooserAnswer() { FileChooser::setResponder(nullptr); }
    QStringList titles;
    QStringList starts;
};

// The anchor stays at the start while the position moves to the end. With a length of 0 both fall
// together, which clears the selection.
void select(NewEditField *area, int start, int length)
{
    QTextCursor cursor(area->document());
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    area->setTextCursor(cursor);
}

// Lists the entries as pairs of text and enabled state, with "-" for a separator, so that a whole
// menu can be compared at once.
QList<QPair<QString, bool>> items(QMenu &menu)
{
    QList<QPair<QString, bool>> out;
    for (QAction *item : menu.actions())
        out << qMakePair(item->isSeparator() ? QStringLiteral("-") : item->text(),
                         item->isEnabled());
    return out;
}

TEST(FontZoom, StepsAlongTheSizeLadder)
{
    struct Case
    {
        int size, delta;
        bool changed;
        int result;
    };
    // Size 0 takes the place between 11 and 13: one step up from 11 or down from 13 leads to it. A
    // size between two steps moves to a neighbour, as 15 does to 18 or 14. Below the ladder even a
    // step down enlarges, 6 to 8. From 200 the way up is closed and the way down leads to 144. At
    // 8 and 144 a step outwards reports no change, and neither does a step of 0.
    const Case cases[] = {
        {0, 1, true, 13},     {0, -1, true, 11},    {11, 1, true, 0},     {13, -1, true, 0},
        {12, 1, true, 14},    {12, -1, true, 0},    {15, 1, true, 18},    {15, -1, true, 14},
        {6, 1, true, 9},      {6, -1, true, 8},     {144, 1, false, 144}, {8, -1, false, 8},
        {200, 1, false, 200}, {200, -1, true, 144}, {10, 0, false, 10},
    };
    RxMoreWindow t;
    winTerm *w = t.window();
    for (const Case &c : cases) {
        w->core().settings().view.TextFontSize = c.size;
        w->settings().setSettingValue(SettingId::HexFontSize, qint64(c.size));
        // The text view gets the step times 120 and the hex view the bare step, yet both must land
        // on the same size: only the sign of the step counts.
        EXPECT_EQ(w->dataViews().ChangeFontSize(0, c.delta * 120), c.changed)
            << c.size << " " << c.delta;
        EXPECT_EQ(w->core().settings().view.TextFontSize, c.result) << c.size << " " << c.delta;
        EXPECT_EQ(w->dataViews().ChangeFontSize(1, c.delta), c.changed);
        EXPECT_EQ(w->dataViews().HexFontSize(), c.result);
    }
    EXPECT_TRUE(w->dataViews().ChangeFontSize(5, 1)); // another view: nothing to change
}

// Condensed lines are as far apart as the text size (12 points for size 0), in both areas.
TEST(FontZoom, CondensedLinesAreAsHighAsTheTextSize)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    // The expected height is in points and is converted to pixels with the area's resolution: 20
    // points at 96 dots per inch make 20 * 96 / 72, about 26.7 pixels. 0 stands for no fixed
    // height, which is what lines that are not condensed have, whatever the text size.
    const struct
    {
        bool condense;
        int size;
        int points;
    } cases[] = {{true, 20, 20}, {true, 0, 12}, {false, 20, 0}, {true, 9, 9}, {false, 0, 0}};
    for (const auto &c : cases) {
        w->settings().setSettingValue(SettingId::CondenseLines, c.condense);
        w->core().settings().view.TextFontSize = c.size;
        // The size was written straight into the settings, so the areas have to be told to take it
        // over.
        w->dataViews().ApplyTextSize();
        for (NewEditField *area : {w->txtDataWrap(), w->txtDataNoWrap()})
            EXPECT_DOUBLE_EQ(area->fixedLineHeight(), c.points * area->logicalDpiY() / 72.0)
                << c.condense << " " << c.size;
    }
}

TEST(FontZoom, ControlWheelZoomsAndMarksTheWindow)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    w->core().settings().view.TextFontSize = 0;
    w->setContentsChanged(false);
    {
        // Lives only inside this block, so its query is gone before the one for the Control key is
        // installed.
        ModifiersHeld none({});
        EXPECT_FALSE(w->dataViews().txtDataWrap_MouseWheel(w->txtDataWrap(), 5, 5, 0, 1));
        EXPECT_FALSE(w->dataViews().listData_MouseWheel(w->listData(), 5, 5, 0, 1));
    }
    EXPECT_EQ(w->core().settings().view.TextFontSize, 0);
    EXPECT_FALSE(w->ContentsChanged());
    ModifiersHeld control(Qt::ControlModifier);
    // Turning the wheel over one text area changes the font of both, because they share the one
    // text size. From 0 a step up gives 13.
    EXPECT_TRUE(w->dataViews().txtDataNoWrap_MouseWheel(w->txtDataNoWrap(), 5, 5, 0, 1));
    EXPECT_EQ(w->core().settings().view.TextFontSize, 13);
    EXPECT_EQ(w->txtDataWrap()->font().pointSize(), 13);
    EXPECT_EQ(w->txtDataNoWrap()->font().pointSize(), 13);
    EXPECT_TRUE(w->ContentsChanged());
    // At the end of the ladder the wheel is still taken, and the mark stays as it was.
    w->settings().setSettingValue(SettingId::HexFontSize, qint64(144));
    w->setContentsChanged(false);
    EXPECT_TRUE(w->dataViews().listData_MouseWheel(w->listData(), 5, 5, 0, 1));
    EXPECT_FALSE(w->ContentsChanged());
}

TEST(HexFont, SizeDecidesTheBytesPerRow)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    w->resize(900, 500);
    w->settings().setSettingValue(SettingId::HexFontSize, qint64(9));
    w->SwitchViewerMode(1);
    // The layout has to settle first, since the number of bytes in a row follows from the width of
    // the view.
    QCoreApplication::processEvents();
    t.receive(QByteArray(300, 'x'));
    EXPECT_EQ(w->listData()->font().pointSize(), 9);
    const int small = w->dataViews().hexView().numHexChars();
    EXPECT_GT(small, 0);
    EXPECT_EQ(w->dataViews().GetMaxNumHexChars(), small);
    // Two steps lead from 9 over 10 to 11. The larger characters must then leave room for fewer
    // bytes in the same window.
    ASSERT_TRUE(w->dataViews().ChangeFontSize(1, 1));
    ASSERT_TRUE(w->dataViews().ChangeFontSize(1, 1));
    EXPECT_EQ(w->listData()->font().pointSize(), 11);
    EXPECT_LT(w->dataViews().hexView().numHexChars(), small);
    EXPECT_EQ(w->dataViews().GetMaxNumHexChars(), w->dataViews().hexView().numHexChars());
    // The recorded column widths are the columns' widths less 10.
    const int width = w->listData()->viewport()->width();
    EXPECT_NEAR(w->dataViews().hexView().HexColumnWidths()[0] +
                    w->dataViews().hexView().HexColumnWidths()[1],
                width - 20, 1.0);
}

TEST(HexFont, MeasuredRowLengthFollowsTheColumnWidths)
{
    const QFont font = QFont(QStringLiteral("Monospace"), 10);
    const double cell = QFontMetrics(font).horizontalAdvance(QLatin1Char('0'));
    // Sixteen pairs take 47 cells, sixteen characters 16; a pixel less fits one byte less.
    EXPECT_EQ(HexView::bytesFitting(font, 47 * cell, 16 * cell), 16);
    EXPECT_EQ(HexView::bytesFitting(font, 47 * cell - 1, 16 * cell), 15);
    EXPECT_EQ(HexView::bytesFitting(font, 47 * cell, 16 * cell - 1), 15);
    EXPECT_EQ(HexView::bytesFitting(font, 1, 100), 0);
    EXPECT_EQ(HexView::bytesFitting(font, 2 * cell, cell), 1);
    // However wide the columns are, a row stops at 1001 bytes.
    EXPECT_EQ(HexView::bytesFitting(font, 1e9, 1e9), 1001);
}

TEST(ContextMenus, PlainItemsAndTheirEnabling)
{
    struct Case
    {
        bool selection, clipboard, open, data;
    };
    for (const Case &c : {Case{false, false, false, false}, Case{true, true, true, true},
                          Case{false, true, false, true}, Case{true, false, true, false}}) {
        RxMoreWindow t;
        winTerm *w = t.window();
        // Without received data the text is put only into the view. It can then be selected while
        // the receive buffer stays empty, which separates the entry for the selection from the one
        // for the buffer.
        if (c.data)
            t.receive("some text");
        else
            w->dataViews().txtData()->setPlainText("abc");
        // Pasting needs both text on the clipboard and an open port; the last two cases each offer
        // just one of them.
        w->core().link().PortOpen = c.open;
        if (c.clipboard)
            QGuiApplication::clipboard()->setText("x");
        else
            QGuiApplication::clipboard()->clear();
        select(w->dataViews().txtData(), 0, c.selection ? 3 : 0);
        QMenu menu;
        EXPECT_TRUE(w->dataViews().txtDataWrap_ConstructContextualMenu(w->dataViews().txtData(),
                                                                       &menu, 1, 1));
        const QList<QPair<QString, bool>> expected = {{"Copy", c.selection},
                                                      {"Paste", c.clipboard && c.open},
                                                      {"-", true},
                                                      {"Save Selection...", c.selection},
                                                      {"Save Receive Buffer Contents...", c.data},
                                                      {"-", true},
                                                      {"Font Settings...", true}};
        EXPECT_EQ(items(menu), expected);
        QMenu hex;
        // This has to follow the selection in the text area, which records a range of its own in
        // the hex view. A first value with -1 behind it means a single byte.
        w->dataViews().hexView().setHexCharClicked({c.selection ? 1 : -1, -1});
        EXPECT_TRUE(w->dataViews().listData_ConstructContextualMenu(w->listData(), &hex, 1, 1));
        const QList<QPair<QString, bool>> hexExpected = {
            {"Copy (Hex)", c.selection},
            {"Paste", c.clipboard && c.open},
            {"-", true},
            {"Save Selection (Hex)...", c.selection},
            {"Save Receive Buffer Contents (Hex)...", c.data},
            {"-", true},
            {"Font Settings...", true}};
        EXPECT_EQ(items(hex), hexExpected);
    }
}

TEST(ContextMenus, CopyTakesTheViewsSelection)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    // The literal is split because B and C are hex digits and would otherwise be read as part of
    // the escape before them.
    t.receive(QByteArray("A\r\xff"
                         "BC",
                         5));
    QClipboard *clipboard = QGuiApplication::clipboard();
    w->SwitchViewerMode(1);
    clipboard->setText("before");
    w->dataViews().hexView().setHexCharClicked({-1, -1});
    w->dataViews().DoCopy();
    EXPECT_EQ(clipboard->text(), "before"); // nothing selected: the clipboard keeps its text
    // The ends may come in either order: from 2 back to 0 still gives the first three bytes. The
    // selection itself is raw, and only the copy turns it into hex pairs with spaces.
    w->dataViews().hexView().setHexCharClicked({2, 0});
    EXPECT_EQ(w->dataViews().GetHexSelection(), "A\r\xff");
    QMenu menu;
    w->dataViews().listData_ConstructContextualMenu(w->listData(), &menu, 1, 1);
    w->dataViews().listData_ContextualMenuAction(w->listData(), menu.actions().first());
    EXPECT_EQ(clipboard->text(), "41 0D FF");
    w->dataViews().hexView().setHexCharClicked({4, -1});
    EXPECT_EQ(w->dataViews().GetHexSelection(), "C");
    // Selecting everything is handled here only in the hex mode, where the range becomes 0 to 4,
    // the last index included. In the plain mode the call returns false.
    EXPECT_TRUE(w->dataViews()._EditSelectAll_Action());
    EXPECT_EQ(w->dataViews().hexView().HexCharClicked(), (std::array<int, 2>{0, 4}));
    EXPECT_EQ(w->dataViews().GetHexSelection(), QByteArray("A\r\xff"
                                                           "BC",
                                                           5));
    w->SwitchViewerMode(0);
    EXPECT_FALSE(w->dataViews()._EditSelectAll_Action());
    w->dataViews().DoClear();
    t.receive("hello world");
    select(w->dataViews().txtData(), 3, 2);
    w->dataViews().DoCopy();
    EXPECT_EQ(clipboard->text(), "lo");
}

TEST(ContextMenus, SavingAddsToTheChosenFile)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    t.receive(QByteArray("\x01\x02", 2));
    const QString path = t.path("saved.txt");
    ChooserAnswer chooser(path);
    w->SwitchViewerMode(1);
    QMenu menu;
    w->dataViews().listData_ConstructContextualMenu(w->listData(), &menu, 1, 1);
    // Position 4 counts the separator after Paste: Copy, Paste, separator, Save Selection, then
    // this entry.
    QAction *whole = menu.actions().at(4);
    ASSERT_EQ(whole->text(), "Save Receive Buffer Contents (Hex)...");
    w->dataViews().listData_ContextualMenuAction(w->listData(), whole);
    w->dataViews().listData_ContextualMenuAction(w->listData(), whole);
    // The second save is added right behind the first, with nothing between them, so "02" and "01"
    // touch.
    EXPECT_EQ(t.fileBytes("saved.txt"), "01 0201 02");
    ASSERT_EQ(chooser.titles.size(), 2);
    EXPECT_EQ(chooser.titles[0], "Capture to Text File");
    EXPECT_TRUE(chooser.starts[0].endsWith("Brenvale Data (" + w->WindowTitle() + ").txt"));
    // The second dialog starts in the folder of the first file.
    EXPECT_EQ(QFileInfo(chooser.starts[1]).absolutePath(), QFileInfo(path).absolutePath());
    EXPECT_EQ(t.factory().app().LastSaveFolder, QFileInfo(path).absolutePath());
    // A cancelled dialog writes nothing.
    FileChooser::setResponder(
        [](FileChooser::Kind, const QString &, const QString &) { return QString(); });
    w->dataViews().SaveText("more");
    EXPECT_EQ(t.fileBytes("saved.txt"), "01 0201 02");
}

// Saving opens only a regular file, and never waits: a FIFO chosen as the target is refused with
// the save's message and is not written.
TEST(ContextMenus, SavingOntoAFifoIsRefusedWithoutWaiting)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    const QString fifo = t.path("pipe.txt");
    FifoGuard guard(fifo, 5000);
    ChooserAnswer chooser(fifo);
    w->dataViews().SaveText("data");
    EXPECT_FALSE(guard.released());
    const auto dialogs = t.factory().dialogs().entries();
    // One attempt gives exactly one message, in the same words as a capture that fails to start.
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0]["message"].toString(), "An error occured.");
}

TEST(PlainSelection, RecordedAsAByteRange)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    t.receive("0123456789abcdef");
    // Five characters from position 5 become the inclusive range 5 to 9.
    select(w->dataViews().txtData(), 5, 5);
    EXPECT_EQ(w->dataViews().hexView().HexCharClicked(), (std::array<int, 2>{5, 9}));
    // A redraw that replaces the text keeps the range.
    w->DoRefresh();
    EXPECT_EQ(w->dataViews().hexView().HexCharClicked(), (std::array<int, 2>{5, 9}));
    // An empty selection clears the recorded range, so it must not leave the old 5 to 9 behind.
    select(w->dataViews().txtData(), 7, 0);
    EXPECT_EQ(w->dataViews().hexView().HexCharClicked(), (std::array<int, 2>{-1, -1}));
    // Text shown directly has no byte range, so the new selection of two characters must leave
    // both ends at -1.
    w->core().settings().receive.DirectRXtoTextDisplay = true;
    select(w->dataViews().txtData(), 1, 2);
    EXPECT_EQ(w->dataViews().hexView().HexCharClicked(), (std::array<int, 2>{-1, -1}));
}

// A line far longer than the view's paragraphs is copied, saved and selected as it was received,
// in the full redraw and in the direct display alike.
TEST(PlainSelection, AVeryLongLineIsCopiedSavedAndSelectedAsReceived)
{
    const QByteArray bytes = "head " + longRun(12000) + " tail\r\nnext\r\n";
    // The view shows each CR LF as one line break. Text positions and byte offsets therefore agree
    // only up to the first such pair, and the range selected below lies before it.
    const QString text = QString::fromLatin1(bytes).replace("\r\n", "\n");
    for (const bool direct : {false, true}) {
        RxMoreWindow t;
        winTerm *w = t.window();
        w->core().settings().receive.DirectRXtoTextDisplay = direct;
        w->core().settings().receive.RXBufferSize = 100000;
        // The buffer itself is resized along with the setting, so that it holds the whole line and
        // the full redraw still finds its beginning.
        w->core().RXBuffer()->SetSize(100000);
        t.receive(bytes);
        NewEditField *view = w->dataViews().txtData();
        view->selectAll();
        w->dataViews().DoCopy();
        // Comparing inside EXPECT_TRUE keeps a failure from printing thousands of characters.
        EXPECT_TRUE(QGuiApplication::clipboard()->text() == text) << direct;
        // A selection over the places where the line went on in another paragraph.
        view->selectText(4000, 8400);
        const QString part = text.mid(4000, 4400);
        EXPECT_TRUE(view->selectedPlainText() == part) << direct;
        const QString path = t.path("part.txt");
        ChooserAnswer chooser(path);
        // A bare action with this text is enough to start the save, since the handler has nothing
        // but the text to recognise it by.
        QAction save(QStringLiteral("Save Selection..."));
        w->dataViews().PlainTextContextMenuAction(view, &save);
        EXPECT_TRUE(t.fileBytes("part.txt") == part.toLatin1()) << direct;
        if (direct)
            continue; // the direct display keeps no byte range
        EXPECT_EQ(w->dataViews().hexView().HexCharClicked(), (std::array<int, 2>{4000, 8399}));
        EXPECT_TRUE(w->dataViews().GetHexSelection() == bytes.mid(4000, 4400));
        // A redraw selects the same characters again.
        w->DoRefresh();
        EXPECT_TRUE(view->selectedPlainText() == part);
    }
}

TEST(Bell, RingsOncePerBlockWhenSwitchedOn)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    int rings = 0;
    // Ringing is counted through the signal that names the handler called, so the test needs no
    // sound.
    QObject::connect(w, &winTerm::handlerCalled, [&rings](const QString &name) {
        if (name == QLatin1String("DoBell"))
            ++rings;
    });
    // The literal is split because b is a hex digit. The block holds two bell characters but
    // counts once when the bell is switched on.
    t.receive("a\x07\x07"
              "b");
    EXPECT_EQ(rings, 0);
    w->core().settings().rules.EnableBell = true;
    t.receive("a\x07\x07"
              "b");
    t.receive("no bell");
    EXPECT_EQ(rings, 1);
}

} // namespace

namespace {

// A right click reaches the window's menu builders through the views' event relays.
TEST(ContextMenus, RightClickOpensTheViewsMenu)
{
    RxMoreWindow t;
    winTerm *w = t.window();
    t.receive("abc");
    struct View
    {
        int mode;
        // Context menu events for a scrolling view arrive at its viewport, so the request is sent
        // there and not to the view itself.
        QWidget *surface;
        const char *first;
    };
    for (const View &v : {View{0, w->dataViews().txtData()->viewport(), "Copy"},
                          View{1, w->listData()->viewport(), "Copy (Hex)"}}) {
        w->SwitchViewerMode(v.mode);
        QStringList shown;
        // The timer is set before the click because the menu keeps control until it is closed. It
        // fires while the menu is open, notes the entries and closes it, which lets sendEvent
        // return. If no menu opens, the list stays empty and the size check fails.
        QTimer::singleShot(50, [&shown] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *item : menu->actions())
                    shown << item->text();
                menu->close();
            }
        });
        QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(10, 10),
                                  v.surface->mapToGlobal(QPoint(10, 10)));
        QCoreApplication::sendEvent(v.surface, &request);
        ASSERT_EQ(shown.size(), 7) << v.mode;
        EXPECT_EQ(shown.first(), v.first);
        EXPECT_EQ(shown.last(), "Font Settings...");
    }
}

} // namespace
