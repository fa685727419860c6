/*
 * Drives the help window the way the program does, through DoHelp, Show, the small menu bar and
 * the find window, and checks where the page scrolls, what is selected and where the window
 * stands. A test opens the window first and lets pending events run before it reads scroll
 * positions. Geometry travels through App's Pref_WinHelp, which is read on opening and written on
 * closing. With the browser preference set no window opens, and the page goes to the desktop as a
 * file instead.
 */
#include "app/App.h"
#include "menus/winFindMenu.h"
#include "platform/MessageDialog.h"
#include "windows/HelpPage.h"
#include "windows/find/WinFind.h"
#include "windows/winHelp.h"

#include "DialogLog.h"
#include "TempConfigHome.h"
#include "UrlCatcher.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

void flushDeletes()
{
    // Closing a window here only queues its deletion. Until this call has run, winHelp::exists()
    // can still report the closed window and a new Show could meet it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Where in the document an anchor name stands; -1 when the page has none of that name.
int anchorPosition(const QTextDocument *document, const QString &anchor)
{
    // Qt keeps anchor names in the character format of text fragments, so the search walks blocks
    // and their fragments in document order, and the first match wins.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorNames().contains(anchor))
                return it.fragment().position();
        }
    }
    return -1;
}

// Members are built in the order written and destroyed in reverse, so home and dialogs are in
// place before App is constructed and outlast it.
class HelpWindow : public ::testing::Test
{
protected:
    // The tests read and change preferences through App, so each one gets a new preferences object
    // before its body runs.
    void SetUp() override { app.Pref = std::make_unique<PreferencesNew>("Brenvale"); }
    void TearDown() override
    {
        if (winHelp::exists())
            winHelp::instance()->close();
        flushDeletes();
    }

    TempConfigHome home;
    DialogLog dialogs;
    App app;
};

} // namespace

// Every topic that a Help button of the program passes lands at its own place in the page.
TEST_F(HelpWindow, OpensAtEachTopicThatAHelpButtonPasses)
{
    const QStringList topics = {"SerialPort",    "Terminal",     "SpecialCharacterHandling",
                                "Receive",       "FileCapture",  "Transmit",
                                "Macros",        "Fonts",        "Toolbar",
                                "Miscellaneous", "MiscSettings", "Scripting",
                                "Updates",       "ChartOptions", "TransmitMacros"};
    // An empty topic opens the page at its start, which gives the loop a known scroll value of 0
    // to move away from.
    app.DoHelp(QString());
    winHelp *window = winHelp::instance();
    QTextBrowser *viewer = window->HelpViewer();
    EXPECT_EQ(window->windowTitle(), "Brenvale Help");
    EXPECT_EQ(viewer->verticalScrollBar()->value(), 0);
    for (const QString &topic : topics) {
        app.DoHelp(topic);
        // Pending layout and scrolling get their turn before the scroll bar is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(winHelp::instance(), window);
        EXPECT_EQ(window->anchor(), topic);
        const int position = anchorPosition(viewer->document(), topic);
        ASSERT_GE(position, 0) << topic.toStdString();
        const QTextBlock block = viewer->document()->findBlock(position);
        // The anchor's position is a character index. Its block's rectangle turns that into a
        // height in document coordinates, the scale the scroll bar uses; the fraction is cut, so
        // 1234.6 compares as 1234.
        const int top = int(viewer->document()->documentLayout()->blockBoundingRect(block).top());
        const QScrollBar *bar = viewer->verticalScrollBar();
        // At the top of the view, unless the page ends before it can scroll that far.
        EXPECT_TRUE(bar->value() == top || bar->value() == bar->maximum())
            << topic.toStdString() << " " << bar->value() << " " << top;
        // Without this a page that fits the view would pass the check above, with value and
        // maximum both 0.
        EXPECT_GT(bar->value(), 0) << topic.toStdString();
    }
}

// A link inside the page scrolls to its target; the stored topic does not pull the view back.
TEST_F(HelpWindow, LinksWithinThePageStayWhereTheyLead)
{
    winHelp::Show("Updates");
    QCoreApplication::processEvents();
    QTextBrowser *viewer = winHelp::instance()->HelpViewer();
    const int updates = viewer->verticalScrollBar()->value();
    // Connecting stands above Updates in the page, so a smaller value shows that the link was
    // followed, and a value above 0 that the view did not fall back to the start.
    viewer->setSource(QUrl("qrc:/help/index.html#Connecting"));
    QCoreApplication::processEvents();
    EXPECT_LT(viewer->verticalScrollBar()->value(), updates);
    EXPECT_GT(viewer->verticalScrollBar()->value(), 0);
}

TEST_F(HelpWindow, FindWrapsAndBeepsWhenNothingIsFound)
{
    winHelp::Show(QString());
    winHelp *window = winHelp::instance();
    // The count is not reset during the test, so the expected numbers add up: 0 after the hits, 1
    // after the miss, still 1 after Find Next, 2 after the empty text.
    QSignalSpy beeps(window, &winHelp::beeped);
    window->setSearchString("keyring");
    QList<int> found;
    for (int i = 0; i < 4; ++i) {
        window->DoFind();
        EXPECT_TRUE(window->SearchSuccessful);
        found << window->HelpViewer()->textCursor().selectionStart();
        // The selection is put in lower case because a hit may be written with capitals in the
        // page.
        EXPECT_EQ(window->HelpViewer()->textCursor().selectedText().toLower(), "keyring");
    }
    // The page names the keyring twice: the third search wraps to the first place.
    EXPECT_LT(found[0], found[1]);
    EXPECT_EQ(found[2], found[0]);
    EXPECT_EQ(found[3], found[1]);
    EXPECT_EQ(beeps.count(), 0);
    // The menu items are refreshed by hand before their state is read; it depends on how the last
    // search ended.
    winFindMenu::instance()->updateItems();
    EXPECT_TRUE(winFindMenu::instance()->item("FindFindNext")->isEnabled());

    window->setSearchString("no such words anywhere");
    window->DoFind();
    EXPECT_FALSE(window->SearchSuccessful);
    EXPECT_EQ(beeps.count(), 1);
    winFindMenu::instance()->updateItems();
    EXPECT_FALSE(winFindMenu::instance()->item("FindFindNext")->isEnabled());
    // Find Next does nothing after a miss; an empty text only beeps.
    window->_FindFindNext_Action();
    EXPECT_EQ(beeps.count(), 1);
    window->setSearchString(QString());
    window->DoFind();
    EXPECT_EQ(beeps.count(), 2);
    EXPECT_FALSE(window->SearchSuccessful);
}

TEST_F(HelpWindow, MenuItemsReachTheWindow)
{
    winHelp::Show(QString());
    winHelp *window = winHelp::instance();
    window->setSearchString("capture");
    ASSERT_TRUE(winFindMenu::instance()->dispatch("FindFind"));
    // The find window is looked up as a child of the help window, which ties its text and its
    // button to this window's search.
    auto *find = window->findChild<WinFind *>();
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->windowTitle(), "Find...");
    EXPECT_EQ(find->txtFind()->text(), "capture");
    find->txtFind()->setText("proxy");
    // One click hands the typed text to the help window and runs the search, so the search string,
    // the success flag and the selection change together.
    find->btnFind()->click();
    EXPECT_EQ(window->SearchString(), "proxy");
    EXPECT_TRUE(window->SearchSuccessful);
    EXPECT_EQ(window->HelpViewer()->textCursor().selectedText().toLower(), "proxy");
    EXPECT_TRUE(winFindMenu::instance()->dispatch("FileCloseWindow"));
    flushDeletes();
    EXPECT_FALSE(winHelp::exists());
}

TEST_F(HelpWindow, GeometryIsKeptAndClampedToTheWindowLimits)
{
    struct Case
    {
        // The saved values run top, left, width, height, while QRect takes x first: {100, 120,
        // 500, 300} is shown at x 120, y 100.
        PreferencesNew::WindowSettings saved;
        QRect shown; // x, y, width, height; an empty rect means the designed size
    };
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    // A size below the minimum is raised, so 30 by 40 becomes 64 by 64 at the saved place. A top
    // of -5000 or values of -1 drop the saved geometry as a whole in favour of the designed size.
    const Case cases[] = {
        {{100, 120, 500, 300}, QRect(120, 100, 500, 300)},
        {{10, 20, 30, 40}, QRect(20, 10, 64, 64)},
        // Never wider than the window's limit nor than the screen, and with its frame wholly
        // on the screen (width -1: the screen's less the frame's sides).
        {{10, 20, 40000, 700}, QRect(0, 10, -1, 700)},
        {{10, -5000, 500, 300}, QRect()},
        {{-1, -1, -1, -1}, QRect()},
    };
    for (const Case &c : cases) {
        // Set anew in each pass, because closing the window in the previous one overwrote it.
        app.Pref_WinHelp = c.saved;
        winHelp::Show("Updates");
        winHelp *window = winHelp::instance();
        // This has to be isNull() and not isEmpty(): the rect with width -1 also counts as empty
        // and would land in the wrong branch.
        if (c.shown.isNull()) {
            EXPECT_EQ(window->size(), QSize(640, 480));
        } else {
            // size() leaves the frame out, but the frame has to fit on the screen too. On a screen
            // 800 wide with 4 for both sides of the frame, the expected width is 796.
            const int sides = window->frameGeometry().width() - window->width();
            const int width = c.shown.width() < 0 ? screenWidth - sides : c.shown.width();
            EXPECT_EQ(window->pos(), c.shown.topLeft());
            EXPECT_EQ(window->size(), QSize(width, c.shown.height()));
        }
        EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(
            window->frameGeometry()));
        // These values differ from the saved ones in the cases above, so the comparison after
        // closing proves a new write. It expects top 50 before left 40.
        window->resize(333, 222);
        window->move(40, 50);
        window->close();
        flushDeletes();
        EXPECT_EQ(app.Pref_WinHelp, (PreferencesNew::WindowSettings{50, 40, 333, 222}));
    }
}

TEST_F(HelpWindow, TheBrowserPreferenceHandsTheFileToTheDesktop)
{
    UrlCatcher browser("file");
    app.Pref_HelpUseBrowser = true;
    app.DoHelp("Scripting");
    EXPECT_FALSE(winHelp::exists());
    ASSERT_EQ(browser.opened.size(), 1);
    const QUrl url = browser.opened[0];
    EXPECT_EQ(url.fragment(), "Scripting");
    // The desktop gets a file in the preferences folder, since a browser cannot open the qrc
    // address used inside the program.
    EXPECT_EQ(url.toLocalFile(), app.Pref->Dir() + "/Help/index.html");
    // The page as the help window shows it, with its lists of shortcuts in place.
    QFile written(url.toLocalFile());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray page = written.readAll();
    EXPECT_EQ(page, HelpPage::html().toUtf8());
    EXPECT_TRUE(page.contains(HelpPage::menuRows().toUtf8()));
    EXPECT_TRUE(page.contains(HelpPage::macroRows().toUtf8()));
    // Equality with html() would also hold if html() itself still contained the marks, so their
    // absence is checked separately.
    EXPECT_FALSE(page.contains(HelpPage::menuRowsMark().toUtf8()));
    EXPECT_FALSE(page.contains(HelpPage::macroRowsMark().toUtf8()));
}
