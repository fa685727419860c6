/*
 * Checks the menu commands of a terminal window from two sides. The TerminalMenuEnabling tests
 * pass a hand-built TerminalMenuState to apply, or let a window supply its own, and read back the
 * items of the bar. The fixture tests run commands on a real window, through MenuItemAction,
 * Menu::dispatch or a triggered action, and look for the effect in the core, the views, the
 * handler log or the recorded serial lines. Menu::instance() is one bar shared by all of them, so
 * captions, check marks and shortcuts outlive a single case, and several tests depend on a later
 * pass putting them right.
 */
#include "../terminal/ConnectFixture.h"
#include "HandlerLog.h"
#include "LoopbackServer.h"
#include "TerminalFactory.h"
#include "core/TerminalCore.h"
#include "terminal/window/WindowDataViews.h"

#include "controls/NewEditField.h"
#include "menus/Menu.h"
#include "menus/MenuShortcut.h"
#include "menus/TerminalMenuState.h"
#include "platform/SerialLines.h"
#include "terminal/toolbar/BetterToolbarButton.h"
#include "terminal/window/TxSender.h"
#include "terminal/window/WindowMacros.h"
#include "terminal/window/WindowTransmit.h"

#include "terminal/HexView.h"
#include "terminal/window/WindowCapture.h"
#include "terminal/window/WindowChart.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowToolbar.h"
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One enabling pass as before a menu shows: items without automatic enabling start disabled.
void enable(const TerminalMenuState &state)
{
    Menu *bar = Menu::instance();
    for (const QString &name : bar->itemNames()) {
        QAction *item = bar->item(name);
        // An item that opens a submenu keeps its flag in this loop; only the three named in the
        // next loop are switched off.
        if (item && !item->menu() && !item->isSeparator())
            item->setEnabled(false);
    }
    for (const char *sub : {"EditFind", "ConnectionCapturetoTextfile", "ViewZoomChart"})
        bar->item(sub)->setEnabled(false);
    // Runs after the reset, so an item found enabled was switched on by this pass and is not left
    // over from an earlier case.
    TerminalMenuEnabling::apply(state, *bar);
}

bool on(const char *name)
{
    // The name must be one the bar knows: the item is used without a null check, here and in the
    // two helpers below.
    return Menu::instance()->item(QLatin1String(name))->isEnabled();
}

bool shown(const char *name)
{
    return Menu::instance()->item(QLatin1String(name))->isVisible();
}

QString caption(const char *name)
{
    return Menu::instance()->item(QLatin1String(name))->text();
}

} // namespace

// Each row gives a port state and the menu expected from it. With the port closed the serial items
// stay visible but disabled. On an open serial port (type 0), CTS flow control takes away the RTS
// toggle and leaves DTR and break. Types 1 and 2 hide the serial entries and turn the flush
// caption to TCP.
TEST(TerminalMenuEnabling, ConnectionItemsFollowPortAndKind)
{
    const struct
    {
        bool open;
        int type;
        bool cts;
        bool rts, dtr, brk, flush, serialShown;
        const char *connect;
        const char *flushCaption;
    } cases[] = {
        {false, 0, false, false, false, false, false, true, "&Connect", "&Flush Serial Port"},
        {true, 0, false, true, true, true, true, true, "&Disconnect", "&Flush Serial Port"},
        {true, 0, true, false, true, true, true, true, "&Disconnect", "&Flush Serial Port"},
        {true, 1, false, false, false, false, true, false, "&Disconnect", "&Flush TCP Connection"},
        {true, 2, false, false, false, false, true, false, "&Disconnect", "&Flush TCP Connection"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.open << " type " << c.type << " cts " << c.cts);
        TerminalMenuState s;
        s.portOpen = c.open;
        s.connectionType = c.type;
        s.flowControlCTS = c.cts;
        enable(s);
        EXPECT_EQ(caption("ConnectionConnect"), c.connect);
        EXPECT_TRUE(on("ConnectionConnect"));
        EXPECT_EQ(on("ConnectionToggleRTS"), c.rts);
        EXPECT_EQ(on("ConnectionToggleDTR"), c.dtr);
        EXPECT_EQ(on("ConnectionSendBreak"), c.brk);
        EXPECT_EQ(on("ConnectionFlushSerialPort"), c.flush);
        EXPECT_EQ(caption("ConnectionFlushSerialPort"), c.flushCaption);
        EXPECT_EQ(shown("sepToggleLineStates"), c.serialShown);
        EXPECT_EQ(shown("ConnectionResetPort"), c.serialShown);
        // Sending files needs the open port, while Send String stays available without one.
        EXPECT_EQ(on("ConnectionSendFiles"), c.open);
        EXPECT_TRUE(on("ConnectionSendString"));
    }
}

// The start item has two roles: with no capture open it starts one, and with one open it resumes,
// which is possible only while writing is paused. Append needs that no capture is open, Pause
// needs one that is writing, and Stop needs one in either state.
TEST(TerminalMenuEnabling, CaptureItemsFollowTheCaptureState)
{
    const struct
    {
        bool open, writing;
        const char *start;
        bool startOn, append, pause, stop;
    } cases[] = {
        {false, false, "Start...", true, true, false, false},
        {true, true, "Resume", false, false, true, true},
        {true, false, "Resume", true, false, false, true},
    };
    for (const auto &c : cases) {
        TerminalMenuState s;
        s.captureOpen = c.open;
        s.captureEnabled = c.writing;
        enable(s);
        EXPECT_EQ(caption("CapturetoTextfileStart"), c.start);
        EXPECT_EQ(on("CapturetoTextfileStart"), c.startOn);
        EXPECT_EQ(on("CapturetoTextFileAppend"), c.append);
        EXPECT_EQ(on("CapturetoTextfilePause"), c.pause);
        EXPECT_EQ(on("CapturetoTextfileStop"), c.stop);
    }
}

TEST(TerminalMenuEnabling, ViewModesCheckShowAndEnableTheirItems)
{
    // Modes 0 to 2 follow the order of the views array below. Mode 3 matches none of the three, so
    // no view item is checked, yet all of them stay enabled.
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        TerminalMenuState s;
        s.viewerMode = mode;
        s.wrapPlainText = true;
        // The trace and the X zoom level are the same in each pass, so the X zoom items can differ
        // between passes through the mode alone.
        s.chartTraceCount = 1;
        s.zoomLevelX = 2;
        s.chartYAutoLimits = false;
        enable(s);
        QAction *views[] = {Menu::instance()->item("ViewPlainText"),
                            Menu::instance()->item("ViewHex"), Menu::instance()->item("ViewChart")};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(views[i]->isChecked(), i == mode);
            EXPECT_TRUE(views[i]->isEnabled());
        }
        EXPECT_EQ(shown("ViewWrapText"), mode == 0);
        // The separator shows together with whichever mode-dependent item is visible, the wrap
        // item in mode 0 or the zoom submenu in mode 2, and hides when neither is.
        EXPECT_EQ(shown("sepView"), mode == 0 || mode == 2);
        EXPECT_EQ(shown("ViewZoomChart"), mode == 2);
        EXPECT_EQ(on("ViewZoomChart"), mode == 2);
        // The check mark follows the setting even in the modes that hide the item.
        EXPECT_TRUE(Menu::instance()->item("ViewWrapText")->isChecked());
        EXPECT_EQ(on("FindFind"), mode != 2);
        EXPECT_EQ(on("ZoomChartZoominX"), mode == 2);
        EXPECT_EQ(on("ZoomChartZoomoutX"), mode == 2);
        EXPECT_FALSE(on("ZoomChartZoominY")); // fixed Y limits
        EXPECT_FALSE(on("ZoomChartZoomoutY"));
        EXPECT_TRUE(on("EditClearData"));
    }
}

// What can be copied depends on the view. Hex needs a selection start of 0 or more, so 0 is a real
// selection and -1 is none. Modes 0 and 3 need selected text. The chart needs points in its first
// trace: one trace with 0 points leaves Copy disabled.
TEST(TerminalMenuEnabling, CopyFollowsSelectionAndChartData)
{
    const struct
    {
        int mode, hexStart;
        bool text;
        int traces, points;
        bool shift, copy;
        const char *caption;
    } cases[] = {
        {1, -1, false, 0, 0, false, false, "&Copy"},
        {1, 0, false, 0, 0, false, true, "&Copy"},
        {0, -1, false, 0, 0, false, false, "&Copy"},
        {0, -1, true, 0, 0, false, true, "&Copy"},
        {3, -1, false, 0, 0, false, false, "&Copy"},
        {3, -1, true, 0, 0, false, true, "&Copy"},
        {2, -1, false, 1, 5, true, true, "&Copy with Time Stamps"},
        {2, -1, false, 1, 5, false, true, "&Copy"},
        {2, -1, false, 1, 0, false, false, "&Copy"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " shift " << c.shift);
        TerminalMenuState s;
        s.viewerMode = c.mode;
        s.hexSelectionStart = c.hexStart;
        s.textSelected = c.text;
        s.chartTraceCount = c.traces;
        s.chartFirstTracePoints = c.points;
        // The two chart rows with 5 points differ only in this flag, and the second shows that the
        // plain caption returns to the shared item once Shift is up.
        s.shiftDown = c.shift;
        enable(s);
        EXPECT_EQ(on("EditCopy"), c.copy);
        EXPECT_EQ(caption("EditCopy"), c.caption);
    }
    // Rewriting the caption back and forth must not cost the item its shortcut.
    EXPECT_EQ(Menu::instance()->shortcutText("EditCopy"), "Cmd+C");
}

TEST(TerminalMenuEnabling, BufferLineTruncatesAndAgainItemsCheckTheirFiles)
{
    // The percentage is cut off, not rounded: 999 of 1000 is 99.9 and reads 99%, so 100% is kept
    // for a full buffer. A size of 0 must give 0% and not divide by zero.
    EXPECT_EQ(TerminalMenuEnabling::bufferCaption(999, 1000), "Rcv Buffer: 99% full");
    EXPECT_EQ(TerminalMenuEnabling::bufferCaption(0, 0), "Rcv Buffer: 0% full");
    EXPECT_EQ(TerminalMenuEnabling::bufferCaption(1000, 1000), "Rcv Buffer: 100% full");

    QTemporaryDir dir;
    const QString present = dir.filePath("a.txt");
    // The temporary QFile closes at the end of this statement and leaves an empty file behind.
    // Send Again asks only that the file exists, not that it has content.
    QFile(present).open(QIODevice::WriteOnly);
    TerminalMenuState s;
    s.portOpen = true;
    s.sentFiles = {present};
    s.receiveFolder = dir.path();
    enable(s);
    EXPECT_TRUE(on("ConnectionSendAgain"));
    EXPECT_TRUE(on("ConnectionReceiveAgain"));
    // One missing file is enough to disable the item, although the first file is still there.
    s.sentFiles << dir.filePath("gone.txt");
    enable(s);
    EXPECT_FALSE(on("ConnectionSendAgain"));
    // The file list is made valid again, so the closed port is the one reason left for the
    // disabled items.
    s.portOpen = false;
    s.sentFiles = {present};
    enable(s);
    EXPECT_FALSE(on("ConnectionSendAgain"));
    EXPECT_FALSE(on("ConnectionReceiveAgain"));
}

TEST(TerminalMenuEnabling, DoubledShortcutGoesToTheEnabledItem)
{
    Menu *bar = Menu::instance();
    QWidget front;
    front.show();
    TerminalFactory factory;
    winTerm *w = factory.open();
    // Only the flag is set and no port is really opened. Activating the window then puts it ahead
    // of the plain widget shown earlier, before updateItems works out the items.
    w->core().link().PortOpen = true;
    w->activateWindow();
    bar->updateItems();
    const QKeySequence keys = MenuShortcut::toKeySequence("Cmd+Shift+Option+R");
    // Two items compete for one key. The open port enables the RTS toggle, which gets it, and
    // Receive Again is left with an empty shortcut.
    EXPECT_EQ(bar->item("ConnectionToggleRTS")->shortcut(), keys);
    EXPECT_TRUE(bar->item("ConnectionReceiveAgain")->shortcut().isEmpty());
}

// Gives each test a window of its own and a log attached to it. The log is declared last and so
// destroyed first, before the factory that opened the window.
class TerminalCommands : public testing::Test
{
protected:
    void SetUp() override
    {
        w = factory.open();
        log = std::make_unique<HandlerLog>(w);
    }
    // Calls the window directly instead of triggering the bar's action, so a disabled item does
    // not stop the call. False means that the window declined the item.
    bool choose(const char *name) { return w->MenuItemAction(QLatin1String(name)); }
    QStringList calls() const { return log->names; }

    TerminalFactory factory;
    winTerm *w = nullptr;
    std::unique_ptr<HandlerLog> log;
};

TEST_F(TerminalCommands, BindsTheFortyTwoItems)
{
    // The count makes a change to the list show up here, and the loop proves that the window
    // handles each listed item. An item outside the list, such as FileNewTerm, must be refused.
    EXPECT_EQ(TerminalMenuEnabling::handledItems().size(), 42);
    for (const QString &name : TerminalMenuEnabling::handledItems())
        EXPECT_TRUE(w->HandlesMenuItem(name)) << name.toStdString();
    EXPECT_FALSE(w->HandlesMenuItem("FileNewTerm"));
}

TEST_F(TerminalCommands, ConnectAndCaptureDecideFromState)
{
    // This port name opens at once, so the first choice connects and the second, finding PortOpen
    // set, disconnects.
    w->core().settings().connection.PortName = "NULL";
    EXPECT_TRUE(choose("ConnectionConnect"));
    EXPECT_TRUE(w->core().link().PortOpen);
    choose("ConnectionConnect");
    EXPECT_FALSE(w->core().link().PortOpen);
    // No capture: the start asks for a file (cancelled here) instead of resuming.
    choose("CapturetoTextfileStart");
    EXPECT_FALSE(w->core().capture().CaptureEnabled);
    EXPECT_TRUE(w->core().capture().CaptureStream.isNull());
    QBuffer capture;
    capture.open(QIODevice::WriteOnly);
    // The stream is put in place by hand. With one present, the start item only switches writing
    // back on and asks for no file.
    w->core().capture().CaptureStream = &capture;
    choose("CapturetoTextfileStart");
    EXPECT_TRUE(w->core().capture().CaptureEnabled); // resumed
    choose("CapturetoTextfilePause");
    EXPECT_FALSE(w->core().capture().CaptureEnabled);
    // The buffer is a local and is destroyed before the fixture's window, so it is detached while
    // both still exist.
    w->core().capture().CaptureStream = nullptr;
}

TEST_F(TerminalCommands, OperationsOfOtherPartsAreReached)
{
    const struct
    {
        const char *item;
        const char *operation;
    } rows[] = {
        {"FilePrint", "DoPrint"},
        {"FilePageSetup", "DoPageSetup"},
        {"FindFind", "_FindFind_Action"},
        {"FindFindNext", "_FindFindNext_Action"},
        {"ConnectionOptions", "DoOptions"},
        {"ConnectionSendFiles", "DoSendFiles"},
        {"ConnectionReceiveAgain", "DoReceiveFiles"},
        {"CapturetoTextfileStop", "StopCapture"},
    };
    for (const auto &row : rows) {
        // Without clearing, a name logged for an earlier row could satisfy a later one. The check
        // uses contains because an item may log other calls on the way.
        log->names.clear();
        EXPECT_TRUE(choose(row.item)) << row.item;
        EXPECT_TRUE(calls().contains(row.operation)) << row.item;
    }
}

TEST_F(TerminalCommands, SendStringOpensOneMoreWindowEachTime)
{
    choose("ConnectionSendString");
    choose("ConnectionSendString");
    // The command is no toggle: the first window stays in the list and the second is a separate
    // one.
    ASSERT_EQ(w->transmit().sendStringWindows().size(), 2);
    EXPECT_NE(w->transmit().sendStringWindows().at(0), w->transmit().sendStringWindows().at(1));
    EXPECT_TRUE(w->transmit().sendStringWindows().at(1)->isVisible());
}

// Works on the window of ConnectTest, whose serial lines record what is set on them, so a toggle
// can be followed from the menu down to the port.
class MenuLineToggles : public ConnectTest
{
protected:
    bool choose(const char *name) { return window->MenuItemAction(QLatin1String(name)); }
};

TEST_F(MenuLineToggles, LinesAndBreakToggleOnlyWithThePortOpen)
{
    // Nothing is connected yet, so neither command may reach the lines.
    choose("ConnectionToggleRTS");
    choose("ConnectionToggleBreak");
    EXPECT_TRUE(lines->calls.isEmpty());
    connectSerial();
    // The starting levels are read and not assumed; each toggle is then judged by the inverse of
    // its own start.
    const bool rts = window->connection().GetRTS();
    const bool dtr = window->connection().GetDTR();
    choose("ConnectionToggleRTS");
    choose("ConnectionToggleDTR");
    EXPECT_EQ(window->connection().GetRTS(), !rts);
    EXPECT_EQ(window->connection().GetDTR(), !dtr);
    // outputs holds one bit per line. Masking each bit shows that the port agrees with what the
    // window reports.
    EXPECT_EQ((lines->outputs & Platform::LineRTS) != 0, !rts);
    EXPECT_EQ((lines->outputs & Platform::LineDTR) != 0, !dtr);
    // The first choice holds the break on and the second releases it; the flag in the core and the
    // line itself must change together.
    choose("ConnectionToggleBreak");
    EXPECT_TRUE(window->core().flow().BreakIsSet);
    EXPECT_TRUE(lines->breakOn);
    choose("ConnectionToggleBreak");
    EXPECT_FALSE(window->core().flow().BreakIsSet);
    EXPECT_FALSE(lines->breakOn);
}

TEST_F(TerminalCommands, ViewCommandsSwitchAndToggle)
{
    choose("ViewHex");
    EXPECT_FALSE(w->listData()->isHidden());
    choose("ViewTimeStamps");
    EXPECT_TRUE(w->core().settings().stamps.RXDataTimeStamp);
    EXPECT_TRUE(w->ContentsChanged());
    // The button names what the next press would do, so switching stamps on makes it offer to
    // disable them. The pause button below works the same way.
    EXPECT_EQ(w->toolbar().toolButton("TimestampsToggle")->Label, "Disable TS");
    choose("ViewScroll");
    EXPECT_TRUE(w->PauseDisplay());
    EXPECT_EQ(w->toolbar().toolButton("PauseToggle")->Label, "Unpause");
    // The display is now both paused and switched off, so Clear has to undo two separate states.
    w->dataViews().setDisplayOn(false);
    choose("EditClearData");
    EXPECT_TRUE(w->dataViews().displayOn());
    EXPECT_FALSE(w->PauseDisplay());
    choose("ViewPlainText");
    // Compared with its earlier value, so the test does not depend on the default for wrapping.
    const bool wrap = w->core().settings().view.WrapPlainText;
    choose("ViewWrapText");
    EXPECT_NE(w->core().settings().view.WrapPlainText, wrap);
    EXPECT_FALSE(w->dataViews().txtData()->isHidden()); // the other text area is the one shown now
}

TEST_F(TerminalCommands, ZoomStepsAndSelectAll)
{
    choose("ZoomChartZoominX");
    choose("ZoomChartZoominX");
    // Each step doubles or halves the level: 1, 2, 4 on the way in, then 2 and 1 on the way out.
    EXPECT_EQ(w->chart().chartZoom().GraphZoomLevelX(), 4);
    choose("ZoomChartZoomoutX");
    choose("ZoomChartZoomoutX");
    EXPECT_EQ(w->chart().chartZoom().GraphZoomLevelX(), 1);
    // zoom in twice, zoom out from 4 calls the graph; from 2 only redraws
    EXPECT_EQ(calls().count("ZoomGraph"), 3);
    // Level 8 is three halvings away from 1, so reaching 1 with one command shows a reset and not
    // a step.
    w->chart().chartZoom().setGraphZoomLevelY(8);
    choose("ZoomChartZoomAll");
    EXPECT_EQ(w->chart().chartZoom().GraphZoomLevelY(), 1);

    // The mode is written to the settings without switching the view. The return value then tells
    // who acts: false passes the command on, true means the hex view took it, with a selection
    // that starts at 0.
    w->core().settings().view.ViewerMode = 0;
    EXPECT_FALSE(choose("EditSelectAll"));
    w->core().settings().view.ViewerMode = 1;
    EXPECT_TRUE(choose("EditSelectAll"));
    EXPECT_EQ(w->dataViews().hexView().HexCharClicked()[0], 0);
}

// Outside the hex view Select All is left to the focused text control: the plain-text area or
// the line-entry field selects all of its text.
TEST_F(TerminalCommands, SelectAllOutsideTheHexViewSelectsTheFocusedText)
{
    w->SwitchViewerMode(0);
    w->dataViews().txtData()->setPlainText(QStringLiteral("first line\nsecond line"));
    // Focus is given only inside the active window, so activation comes first. The assertion stops
    // the test if focus did not arrive, since dispatch would then reach some other widget.
    w->activateWindow();
    QApplication::setActiveWindow(w);
    w->dataViews().txtData()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), w->dataViews().txtData());
    // Goes through the bar and not through choose, because the window itself declines the item in
    // this mode.
    EXPECT_TRUE(Menu::instance()->dispatch(QStringLiteral("EditSelectAll")));
    // QTextCursor returns a line break inside a selection as a paragraph separator, not as a
    // newline.
    EXPECT_EQ(w->dataViews().txtData()->textCursor().selectedText(),
              QStringLiteral("first line") + QChar::ParagraphSeparator + "second line");

    w->SetTerminalMode(1); // line mode: the line-entry field takes the keys
    w->txtLine()->setText(QStringLiteral("AT+GMR"));
    w->txtLine()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), w->txtLine());
    EXPECT_TRUE(Menu::instance()->dispatch(QStringLiteral("EditSelectAll")));
    EXPECT_EQ(w->txtLine()->selectedText(), QStringLiteral("AT+GMR"));
}

TEST_F(TerminalCommands, EnablingThroughTheWindowReadsItsState)
{
    w->core().link().PortOpen = true;
    w->core().settings().stamps.RXDataTimeStamp = true;
    w->EnableMenuItems(*Menu::instance());
    EXPECT_EQ(caption("ConnectionConnect"), "&Disconnect");
    EXPECT_TRUE(Menu::instance()->item("ViewTimeStamps")->isChecked());
    // Two fixed items come first, so index 2 is the placeholder shown while the window has no
    // macros.
    const QList<QAction *> macros = Menu::instance()->menu("MacrosMenu")->actions();
    ASSERT_EQ(macros.size(), 3);
    EXPECT_EQ(macros.at(2)->text(), "No Macros defined");
    w->EnableMenuItems(*Menu::instance());
    EXPECT_EQ(Menu::instance()->menu("ViewMenu")->actions().size(), 12); // no separator growth
}

TEST_F(TerminalCommands, ApplicationSwitchesShortcutsOffAndBackOn)
{
    QAction *connect = Menu::instance()->item("ConnectionConnect");
    const QKeySequence original = connect->shortcut();
    // Without a shortcut to lose, the checks below would pass without proving anything.
    ASSERT_FALSE(original.isEmpty());
    factory.app().DisableShortCuts();
    factory.app().DisableShortCuts(); // a second walk keeps what the first one put away
    EXPECT_TRUE(connect->shortcut().isEmpty());
    // One call undoes both calls above, so the switching is not counted.
    factory.app().EnableShortCuts();
    EXPECT_EQ(connect->shortcut(), original);
}

TEST_F(MenuLineToggles, MacrosMenuRunsTheWindowsMacroAndOffersAbortWhileItRuns)
{
    LoopbackServer server(false);
    window->core().settings().connection.PortName =
        QStringLiteral("TCP:127.0.0.1:%1").arg(server.port());
    // A tab separates the macro's text from its name in the menu. The delay keeps the macro
    // running after the text has gone out, which leaves time to find the abort item.
    window->core().settings().macros.TxMacros = {QStringLiteral("hello<delay 30>\tGreet")};
    window->connection().DoConnect();
    // The connection comes up in the background, so both ends are waited for before the macro may
    // send.
    ASSERT_TRUE(waitFor(
        [&] { return window->core().link().PortOpen && window->tPort()->TCPisConnected(); }));
    ASSERT_TRUE(server.waitForClient());
    QMenu *macros = Menu::instance()->menu("MacrosMenu");
    window->EnableMenuItems(*Menu::instance());
    QAction *greet = nullptr;
    for (QAction *item : macros->actions()) {
        if (item->text() == "Greet")
            greet = item;
    }
    ASSERT_NE(greet, nullptr);
    EXPECT_TRUE(greet->isEnabled());
    greet->trigger();
    // Five is the length of hello; the delay tag must not be sent as text.
    ASSERT_TRUE(server.waitForBytes(5));
    EXPECT_EQ(server.received(), "hello");
    EXPECT_TRUE(window->macros().macroRunning());
    // The macro's entry moves from index 2 to 3 to make room for the abort item, so the items are
    // taken from the menu again and greet is not used any more.
    window->EnableMenuItems(*Menu::instance());
    // Under the two fixed items: the abort item, then the macros, which wait meanwhile.
    ASSERT_GE(macros->actions().size(), 4);
    QAction *abort = macros->actions().at(2);
    EXPECT_EQ(abort->text(), "Abort current macro");
    EXPECT_FALSE(macros->actions().at(3)->isEnabled());
    abort->trigger();
    EXPECT_TRUE(waitFor([&] { return !window->macros().macroRunning(); }));
    window->connection().DoDisconnect();
}

// The cycling shortcut always sits on the item of the next view; the raster view leaves it.
TEST_F(TerminalCommands, ViewCycleShortcutFollowsTheViewerMode)
{
    Menu *bar = Menu::instance();
    const QString cycle = QStringLiteral("CMD-SHIFT-M");
    // The cycle runs from 0 to 1 to 2 and back to plain text, where mode 3 leads too. The last row
    // repeats mode 0 to show that the key leaves plain text again.
    const struct
    {
        int mode;
        const char *next;
    } cases[] = {{0, "ViewHex"},
                 {1, "ViewChart"},
                 {2, "ViewPlainText"},
                 {3, "ViewPlainText"},
                 {0, "ViewHex"}};
    for (const auto &c : cases) {
        w->SwitchViewerMode(c.mode);
        for (const char *name : {"ViewPlainText", "ViewHex", "ViewChart"}) {
            // All three items are checked in each case, so a key left behind on its former holder
            // fails as well.
            const bool holds = qstrcmp(name, c.next) == 0;
            EXPECT_EQ(bar->shortcutText(QLatin1String(name)), holds ? cycle : QString())
                << c.mode << name;
            EXPECT_EQ(bar->item(QLatin1String(name))->shortcut(),
                      holds ? MenuShortcut::toKeySequence(cycle) : QKeySequence())
                << c.mode << name;
        }
    }
    // Chosen from the menu, the same key walks on.
    choose("ViewHex");
    EXPECT_EQ(bar->shortcutText(QStringLiteral("ViewChart")), cycle);
    EXPECT_TRUE(bar->shortcutText(QStringLiteral("ViewHex")).isEmpty());
    // Guards the loop above: if the text did not parse, holder and non-holder alike would match an
    // empty key sequence.
    EXPECT_FALSE(MenuShortcut::toKeySequence(cycle).isEmpty());
    // The bar is shared: the window in front puts the key back where its own view wants it.
    winTerm *other = factory.open();
    // Moves the key to plain text for its own chart mode. The first window is still in hex mode,
    // so its enabling pass moves the key back to the chart item.
    other->SwitchViewerMode(2);
    EXPECT_EQ(bar->shortcutText(QStringLiteral("ViewPlainText")), cycle);
    w->EnableMenuItems(*bar);
    EXPECT_EQ(bar->shortcutText(QStringLiteral("ViewChart")), cycle);
    EXPECT_TRUE(bar->shortcutText(QStringLiteral("ViewPlainText")).isEmpty());
}
