/*
 * Drives real terminal windows through opening, closing, title upkeep and repositioning, and
 * checks what the user would see and what is left afterwards. A test builds a TerminalFactory,
 * which holds the application object, the window registry and the log of dialogs shown, then
 * changes the state of a window and calls Close or another window method. Close only starts the
 * removal: the object lives on until flushDeletes runs, so state is read between the two and
 * destruction is checked after. The close rules are a table of cases, run by one loop that
 * compares the dialogs and the handler names sent through the handlerCalled signal.
 */
#include "TerminalFactory.h"

#include "app/App.h"
#include "core/TerminalCore.h"
#include "platform/MessageDialog.h"
#include "receive/CircularStringBuffer.h"
#include "stores/TerminalStore.h"
#include "terminal/window/WindowTransmit.h"
#include "terminal/window/winTerm.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A window whose settings save succeeds or fails as the test says.
class SavingTerm : public winTerm
{
public:
    bool saveSucceeds = true;
    // The base class still does its full work here and only its result is replaced, so a case with
    // a failing save goes through the same steps as one that succeeds.
    bool SaveSettings(const QString &name, bool newFile, bool defaultFile) override
    {
        winTerm::SaveSettings(name, newFile, defaultFile);
        return saveSucceeds;
    }
};

// Answers the two close questions by their title.
class Answers
{
public:
    // The lambda copies both numbers, because it is called long after this constructor has
    // returned. Any title that does not start with "Connection open" gets the settings answer.
    Answers(int connectionAnswer, int settingsAnswer)
    {
        Platform::setDialogResponder([=](const Platform::DialogRequest &request) {
            return request.title.startsWith("Connection open") ? connectionAnswer : settingsAnswer;
        });
    }
    // The responder is not tied to a window or factory, so it would go on answering in later tests
    // if it were not replaced by an empty one here.
    ~Answers() { Platform::setDialogResponder({}); }
};

// Takes the first argument of each recorded signal, in the order sent. The list is a snapshot:
// signals sent after the call are not in it.
QStringList handlerNames(const QSignalSpy &calls)
{
    QStringList names;
    for (const auto &call : calls)
        names << call.at(0).toString();
    return names;
}

QStringList dialogTitles(DialogLog &log)
{
    QStringList titles;
    for (const QJsonObject &entry : log.entries())
        titles << entry.value("title").toString();
    return titles;
}

} // namespace

TEST(winTermLifecycle, TitlesFollowTheRegistryIdentifiers)
{
    TerminalFactory factory;
    QPointer<winTerm> first = factory.open();
    QPointer<winTerm> second = factory.open();
    EXPECT_EQ(first->windowTitle(), "Untitled_0");
    EXPECT_EQ(second->windowTitle(), "Untitled_1");
    EXPECT_EQ(factory.app().mTerminalStore->LookupID(first), 0);

    // A QPointer turns null when its object is destroyed, so it can be tested after the flush,
    // where a plain pointer would dangle.
    ASSERT_TRUE(first->Close());
    TerminalFactory::flushDeletes();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(factory.app().mTerminalStore->Count(), 1);
    // The registry hands out one more than the highest identifier in use, not a count.
    QPointer<winTerm> third = factory.open();
    // Identifier 1 is still in use, so the next is 1 + 1 = 2. The count is also 1 at this point,
    // and using it would give the new window the title of the second one.
    EXPECT_EQ(third->windowTitle(), "Untitled_2");
}

TEST(winTermLifecycle, OpeningLeavesTheWindowReady)
{
    TerminalFactory factory;
    winTerm *window = factory.open();
    EXPECT_FALSE(window->ContentsChanged());
    EXPECT_EQ(window->transmit().lineEntry().TXHistoryIndex(), -1);
    EXPECT_TRUE(window->core().settings().transmit.TXHistory.isEmpty());
    // The labels are emptied and the first tick fills them at once.
    EXPECT_FALSE(window->labStatus(0)->text().isEmpty());
    EXPECT_EQ(window->labStatus(1)->text(), "Disconnected");
    EXPECT_TRUE(window->labStatus(2)->text().isEmpty());
    EXPECT_TRUE(window->ConnectionTimer()->isActive());
    EXPECT_TRUE(window->DeviceMonitor()->isActive());
    EXPECT_GE(window->core().link().PortCount, 0);
    // This has to stop the test on failure, since the next line goes through the pointer.
    ASSERT_NE(window->core().RXBuffer(), nullptr);
    EXPECT_EQ(window->core().RXBuffer()->Size(), window->core().settings().receive.RXBufferSize);
    EXPECT_FALSE(window->isClosing());
}

namespace {

// One row of the close table. The defaults describe a window with a closed port and no changes
// that closes without a question, so a row names only what differs. Designated initialisers must
// follow the order of declaration, so a new field has to be placed where the rows can name it in
// sequence.
struct CloseCase
{
    const char *name;
    bool portOpen = false;
    bool autoDisconnect = false;
    bool changed = false;
    bool prevent = false;
    bool script = false;
    bool suppress = false;
    bool skipSave = false;
    bool autoSave = false;
    bool document = false;
    bool quitting = false;
    int connectionAnswer = 0; // 0 "Close", 1 "Cancel"
    int settingsAnswer = 0;   // 0 "Save", 1 "Don't Save", 2 "Cancel"
    bool saveSucceeds = true;
    // Expected
    bool closes = true;
    QStringList dialogs;
    // Counts only for windows that stay open. A window that closes reports "Disconnected" in any
    // case, and CloseRules allows for that.
    bool disconnects = false;
    bool stopsCapture = false;
    bool saves = false;
};

const QString askOpen = QStringLiteral("Connection open (Untitled_0)");
const QString askSave = QStringLiteral("Unsaved Settings (Untitled_0)");

std::vector<CloseCase> closeCases()
{
    std::vector<CloseCase> cases;
    auto add = [&](CloseCase c) { cases.push_back(c); };
    add({.name = "nothing to ask", .dialogs = {}});
    add({.name = "prevented by user",
         .changed = true,
         .prevent = true,
         .closes = false,
         .dialogs = {}});
    // Quitting overrides the user's block on closing, but not the questions: the connection is
    // asked about first, then the settings.
    add({.name = "prevented but quitting",
         .portOpen = true,
         .changed = true,
         .prevent = true,
         .quitting = true,
         .settingsAnswer = 1,
         .dialogs = {askOpen, askSave},
         .disconnects = true,
         .stopsCapture = true});
    // Both questions are skipped. The port is dropped by the closing itself, without the
    // "StopCapture" step that comes with a confirmed or automatic disconnect.
    add({.name = "script running",
         .portOpen = true,
         .changed = true,
         .script = true,
         .dialogs = {},
         .disconnects = true});
    add({.name = "dialogs suppressed",
         .portOpen = true,
         .changed = true,
         .suppress = true,
         .dialogs = {},
         .disconnects = true});
    add({.name = "auto disconnect",
         .portOpen = true,
         .autoDisconnect = true,
         .dialogs = {},
         .disconnects = true,
         .stopsCapture = true});
    add({.name = "open connection, Close",
         .portOpen = true,
         .dialogs = {askOpen},
         .disconnects = true,
         .stopsCapture = true});
    add({.name = "open connection, Cancel",
         .portOpen = true,
         .connectionAnswer = 1,
         .closes = false,
         .dialogs = {askOpen}});
    // The first answer is carried out before the second question is asked. Cancelling there keeps
    // the window but does not bring the connection back.
    add({.name = "Close then Cancel keeps the window, disconnected",
         .portOpen = true,
         .changed = true,
         .settingsAnswer = 2,
         .closes = false,
         .dialogs = {askOpen, askSave},
         .disconnects = true,
         .stopsCapture = true});
    // Saving without a question takes all three: skip save, auto save and a document path. The
    // next case leaves out the path, and the changes are dropped silently.
    add({.name = "skip save with auto save and a file",
         .changed = true,
         .skipSave = true,
         .autoSave = true,
         .document = true,
         .dialogs = {},
         .saves = true});
    add({.name = "skip save with auto save, no file",
         .changed = true,
         .skipSave = true,
         .autoSave = true,
         .dialogs = {}});
    // Skip save silences only the settings question. Auto save is off here, so the changes are
    // discarded.
    add({.name = "skip save still asks about the connection",
         .portOpen = true,
         .changed = true,
         .skipSave = true,
         .dialogs = {askOpen},
         .disconnects = true,
         .stopsCapture = true});
    add({.name = "changed, Save succeeds", .changed = true, .dialogs = {askSave}, .saves = true});
    add({.name = "changed, Save fails keeps the window",
         .changed = true,
         .saveSucceeds = false,
         .closes = false,
         .dialogs = {askSave},
         .saves = true});
    add({.name = "changed, Don't Save",
         .changed = true,
         .settingsAnswer = 1,
         .dialogs = {askSave}});
    add({.name = "changed, Cancel",
         .changed = true,
         .settingsAnswer = 2,
         .closes = false,
         .dialogs = {askSave}});
    return cases;
}

} // namespace

TEST(winTermLifecycle, CloseRules)
{
    for (const CloseCase &c : closeCases()) {
        SCOPED_TRACE(c.name);
        TerminalFactory factory;
        // Made directly rather than with factory.open(), because the table needs the subclass. The
        // title that open() would give is therefore set by hand below.
        auto *window = new SavingTerm;
        QPointer<winTerm> alive = window;
        window->saveSucceeds = c.saveSucceeds;
        window->core().link().PortOpen = c.portOpen;
        window->core().settings().connection.AutoDisconnect = c.autoDisconnect;
        window->setContentsChanged(c.changed);
        // Must follow setContentsChanged, because a change of that flag rewrites the title.
        window->setWindowTitle("Untitled_0");
        window->core().settings().frame.PreventWindowClosure = c.prevent;
        window->core().flags().ScriptIsRunning = c.script;
        factory.app().SuppressDialogs = c.suppress;
        factory.app().Pref_SkipSave = c.skipSave;
        factory.app().Pref_AutoSave = c.autoSave;
        // The settings are really written now: the document lies in a writable folder.
        QTemporaryDir documents;
        if (c.document)
            window->core().flags().Document = documents.filePath("Untitled_0");
        // Setting up the window may already have left entries. Clearing the log and creating the
        // spy only now limits both to what Close does.
        factory.dialogs().clear();
        QSignalSpy calls(window, &winTerm::handlerCalled);
        Answers answers(c.connectionAnswer, c.settingsAnswer);

        EXPECT_EQ(window->Close(c.quitting), c.closes);
        // Read before the deletions are flushed, so nothing sent during destruction is counted.
        const QStringList names = handlerNames(calls);
        EXPECT_EQ(dialogTitles(factory.dialogs()), c.dialogs);
        // For "nothing to ask", disconnects is false but closes is true, so the name is expected.
        // For "open connection, Cancel" both are false and it must be missing.
        EXPECT_EQ(names.contains("Disconnected"), c.disconnects || c.closes);
        EXPECT_EQ(names.contains("StopCapture"), c.stopsCapture);
        EXPECT_EQ(names.contains("SaveSettings"), c.saves);
        TerminalFactory::flushDeletes();
        EXPECT_EQ(alive.isNull(), c.closes);
        if (alive) {
            EXPECT_EQ(alive->core().link().PortOpen, c.portOpen && !c.disconnects);
            // A window that was kept must still go before its factory does. Lifting the block and
            // suppressing dialogs lets this close pass whatever the case had set.
            alive->core().settings().frame.PreventWindowClosure = false;
            factory.app().SuppressDialogs = true;
            alive->close();
        }
    }
}

TEST(winTermLifecycle, CloseQuestionsHaveTheirExactTexts)
{
    TerminalFactory factory;
    winTerm *window = factory.open();
    window->setWindowTitle(" *Lab bench* ");
    window->core().link().PortOpen = true;
    window->setContentsChanged(true);
    // The flag change above has already cleaned the title, so the raw one is set again. Close then
    // has to strip the blanks and asterisks itself for its dialog titles.
    window->setWindowTitle(" *Lab bench* ");
    // "Close" for the connection and "Cancel" for the settings, the pair that brings up both
    // dialogs and still keeps the window.
    Answers answers(0, 2);
    factory.dialogs().clear();
    EXPECT_FALSE(window->Close());
    const auto entries = factory.dialogs().entries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].value("title").toString(), "Connection open (Lab bench)");
    EXPECT_EQ(entries[0].value("message").toString(),
              "The connection is still open. Do you really want to close the terminal?");
    EXPECT_EQ(entries[0].value("explanation").toString(),
              "The connection will be closed if you close the terminal now.");
    EXPECT_EQ(entries[0].value("buttons").toArray(), QJsonArray({"Close", "Cancel"}));
    EXPECT_EQ(entries[1].value("title").toString(), "Unsaved Settings (Lab bench)");
    EXPECT_EQ(entries[1].value("message").toString(),
              "Do you want to save the changes to the settings before closing?");
    EXPECT_EQ(entries[1].value("explanation").toString(),
              "If you don't save, your changes will be lost. ");
    EXPECT_EQ(entries[1].value("buttons").toArray(), QJsonArray({"Save", "Don't Save", "Cancel"}));
    EXPECT_EQ(entries[1].value("default").toString(), "Save");
}

TEST(winTermLifecycle, TearDownLeavesTheRegistryAndStoresTheSessionOnlyWhenQuitting)
{
    for (bool quitting : {false, true}) {
        SCOPED_TRACE(quitting);
        TerminalFactory factory;
        winTerm *window = factory.open();
        QTimer *monitor = window->DeviceMonitor();
        QSignalSpy calls(window, &winTerm::handlerCalled);
        // The timer is expected to die with its window. Its pointer may be used only until the
        // flush, after which the spy alone tells what happened.
        QSignalSpy monitorGone(monitor, &QObject::destroyed);
        ASSERT_TRUE(window->Close(quitting));
        EXPECT_TRUE(window->isClosing());
        EXPECT_FALSE(monitor->isActive());
        EXPECT_EQ(window->appQuitting(), quitting);
        EXPECT_EQ(factory.app().mTerminalStore->Count(), 0);
        const QStringList names = handlerNames(calls);
        EXPECT_EQ(names.contains("StoreSession"), quitting);
        EXPECT_LT(names.indexOf("Disconnected"), names.size());
        TerminalFactory::flushDeletes();
        EXPECT_EQ(monitorGone.count(), 1);
    }
}

TEST(winTermLifecycle, SendStringWindowsCloseWithTheWindow)
{
    TerminalFactory factory;
    winTerm *window = factory.open();
    QStringList closed;
    for (const char *name : {"first", "second"}) {
        auto *sendString = new QWidget;
        // Makes closing destroy the widget, so that the destroyed signal can record the order of
        // closing.
        sendString->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(sendString, &QObject::destroyed,
                         [&closed, name] { closed << QString::fromLatin1(name); });
        sendString->show();
        window->transmit().sendStringWindows().append(sendString);
    }
    ASSERT_TRUE(window->Close());
    TerminalFactory::flushDeletes();
    // The list is emptied from its end: the window added last is closed first.
    EXPECT_EQ(closed, QStringList({"second", "first"}));
}

TEST(winTermLifecycle, TitleUpkeepDropsMarkersAndTouchesTheFirstWindow)
{
    TerminalFactory factory;
    winTerm *window = factory.open();
    factory.app().FirstInstance = window;
    window->setWindowTitle("Bench *1*");
    window->setContentsChanged(true);
    EXPECT_EQ(window->windowTitle(), "Bench 1");
    // A change of the flag also makes the application forget its first window, whose place the
    // test gave to this one.
    EXPECT_EQ(factory.app().FirstInstance, nullptr);

    window->core().flags().Document = "/data/ my*modem.BrenvaleSettings ";
    window->setContentsChanged(false);
    // With a document path set, the title comes from the file name: the folder is cut off, then
    // the outer blanks and the asterisk go.
    EXPECT_EQ(window->windowTitle(), "mymodem.BrenvaleSettings");
    // No change of the flag, no title upkeep.
    window->setWindowTitle("kept*");
    window->setContentsChanged(false);
    EXPECT_EQ(window->windowTitle(), "kept*");
    // Two methods that differ only in case: windowTitle() is Qt's and returns the raw text,
    // WindowTitle() returns it without markers.
    EXPECT_EQ(window->WindowTitle(), "kept");
}

TEST(winTermLifecycle, PositionRecheckAppliesTheStoredPositionOnlyWhenItDiffers)
{
    TerminalFactory factory;
    winTerm *window = factory.open();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    window->move(screen.topLeft() + QPoint(5, 5));
    window->resize(500, 400);
    // The four numbers are left, top, width and height. They are offset from the available screen
    // area, so the target is on screen whatever the display.
    window->core().settings().frame.WindowPosition = {screen.left() + 30, screen.top() + 40, 600,
                                                      420};
    window->UpdateWindowPos();
    EXPECT_EQ(window->x(), screen.left() + 30);
    EXPECT_EQ(window->y(), screen.top() + 40);
    EXPECT_EQ(window->size(), QSize(600, 420));

    // Already in place: nothing changes.
    const QRect before = window->geometry();
    window->UpdateWindowPos();
    EXPECT_EQ(window->geometry(), before);

    // Sizes are kept within the window's limits.
    window->core().settings().frame.WindowPosition = {screen.left() + 30, screen.top() + 40, 100,
                                                      60};
    window->UpdateWindowPos();
    // Only the size differs from the present geometry this time, and that is enough to apply it.
    // The stored 100 by 60 is raised to the smallest size allowed, 250 by 150.
    EXPECT_EQ(window->size(), QSize(250, 150));
}
