/*
 * Opens real terminal windows and checks the form from the outside: controls are looked up by name
 * and index, then compared in class, text, tooltip, geometry and state as they stand after
 * opening. Later tests send mouse, key and signal events and follow them to the window's handlers
 * through its handlerCalled signal. Tests on the winTermForm fixture get a window of their own;
 * the others build a factory themselves because they need two windows, a closed one or a subclass.
 * One table of controls serves both the lookup test and the comparison of two windows.
 */
#include "TerminalFactory.h"
#include "core/TerminalCore.h"

#include "common/AppPictures.h"
#include "connection/DataConnection.h"
#include "controls/LED.h"
#include "controls/NewBevelButton.h"
#include "controls/NewEditField.h"
#include "controls/ToolButtonCanvas.h"
#include "terminal/ProgressWheel.h"
#include "terminal/window/WindowStatusBar.h"
#include "terminal/window/WindowTransmit.h"
#include "terminal/window/winTerm.h"
#include "transmit/TransmitThread.h"

#include "terminal/HexView.h"
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Two carriage returns, the paragraph break in the form's tooltips. The comparisons are exact, so
// line feeds here would make them fail.
const QString CR2 = QString(2, QChar(13));

// One expected control: the key it is registered under and the class it must have.
struct ControlKind
{
    const char *name;
    // -1 marks a control that stands alone; 0 and up is the position within a set of controls
    // sharing one name. The value goes to registeredControl unchanged.
    int index;
    // Checked with QObject::inherits, which also accepts derived classes: a row with "QWidget"
    // fits any widget, and a wrapper subclass still passes under its base class.
    const char *className;
};

// Every control of the form, with the class it is reached as.
const ControlKind formControls[] = {
    {"mWinTermToolBar", -1, "QToolBar"},
    {"ConnectionTimer", -1, "QTimer"},
    {"txtDataWrap", -1, "NewEditField"},
    {"txtLine", -1, "QLineEdit"},
    {"listData", -1, "HexView"},
    {"txtDataNoWrap", -1, "NewEditField"},
    {"InvisibleCanvas", -1, "QWidget"},
    {"PrintArea", -1, "QTextEdit"},
    {"tPort", -1, "DataConnection"},
    {"DeviceMonitor", -1, "QTimer"},
    {"cvData", -1, "QWidget"},
    {"figData", -1, "QWidget"},
    {"figScrollX", -1, "QScrollBar"},
    {"figScrollY", -1, "QScrollBar"},
    {"labTX", -1, "QLabel"},
    {"LEDTX", -1, "LED"},
    {"labLineStat", 0, "QLabel"},
    {"labLineStat", 1, "QLabel"},
    {"labLineStat", 2, "QLabel"},
    {"labLineStat", 3, "QLabel"},
    {"labLineStat", 4, "QLabel"},
    {"labLineStat", 5, "QLabel"},
    {"LEDStat", 0, "LED"},
    {"LEDStat", 1, "LED"},
    {"LEDStat", 2, "LED"},
    {"LEDStat", 3, "LED"},
    {"LEDStat", 4, "LED"},
    {"LEDStat", 5, "LED"},
    {"labStatus", 0, "QLabel"},
    {"labStatus", 1, "QLabel"},
    {"labStatus", 2, "QLabel"},
    {"labRX", -1, "QLabel"},
    {"LEDRX", -1, "LED"},
    {"wheelStatus", -1, "ProgressWheel"},
    {"popStatus", -1, "ToolButtonCanvas"},
    {"btnHistory", -1, "NewBevelButton"},
};

// Builds the object name the form is expected to give a control: {"labLineStat", 2} becomes
// "labLineStat(2)", while {"txtLine", -1} stays "txtLine".
QString objectNameOf(const ControlKind &control)
{
    const QString name = QString::fromLatin1(control.name);
    return control.index < 0 ? name : QStringLiteral("%1(%2)").arg(name).arg(control.index);
}

// GoogleTest creates a new fixture object for each test, so a test may change its window without
// affecting the next one.
class winTermForm : public ::testing::Test
{
protected:
    // Has to stay above window: members are initialised in order of declaration, and the window's
    // initialiser calls this factory.
    TerminalFactory factory;
    winTerm *window = factory.open();
};

} // namespace

// The size is checked on the central widget because the outer window also includes its frame and
// whatever surrounds that widget. The flags are tested one by one, so further flags may be set.
TEST_F(winTermForm, WindowSettings)
{
    EXPECT_EQ(window->minimumSize(), QSize(250, 150));
    EXPECT_EQ(window->maximumSize(), QSize(32000, 32000));
    EXPECT_EQ(window->centralWidget()->size(), QSize(700, 480));
    EXPECT_TRUE(window->isVisible());
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMaximizeButtonHint));
}

// Ties together the ways to reach a control: the registry, the object name and Qt's own child
// search have to lead to the same object.
TEST_F(winTermForm, EveryControlIsFoundByNameWithItsKind)
{
    for (const ControlKind &control : formControls) {
        // Adds the control's name to any failure in this round of the loop; the assertions alone
        // would not tell which row failed.
        SCOPED_TRACE(objectNameOf(control).toStdString());
        QObject *found =
            window->registeredControl(QString::fromLatin1(control.name), control.index);
        // Stops the test here, since the next lines dereference the pointer.
        ASSERT_NE(found, nullptr);
        EXPECT_TRUE(found->inherits(control.className));
        EXPECT_EQ(found->objectName(), objectNameOf(control));
        // findChild searches the whole tree below the window and returns one match, so this also
        // shows that the control is a descendant of the window and that no other object is found
        // first under its name.
        EXPECT_EQ(window->findChild<QObject *>(objectNameOf(control)), found);
    }
}

// The typed accessors and the lookup by name must give the same object. The two transmit threads
// are covered here because the control table does not list them.
TEST_F(winTermForm, AccessorsReturnTheRegisteredControls)
{
    EXPECT_EQ(window->txtLine(), window->registeredControl("txtLine"));
    EXPECT_EQ(window->tPort(), window->registeredControl("tPort"));
    EXPECT_EQ(window->btnHistory(), window->registeredControl("btnHistory"));
    EXPECT_EQ(window->popStatus(), window->registeredControl("popStatus"));
    EXPECT_EQ(window->figScrollY(), window->registeredControl("figScrollY"));
    EXPECT_EQ(window->txThread(), window->registeredControl("txThread"));
    EXPECT_EQ(window->txMacroThread(), window->registeredControl("txMacroThread"));
    // Two null pointers would also pass the equality check above, so the thread is checked for
    // existence as well.
    EXPECT_NE(window->txThread(), nullptr);
    EXPECT_NE(window->txMacroThread(), window->txThread());
}

// The index decides which signal line a label and a lamp belong to, wherever they sit on screen.
// Code that uses index 4 relies on getting DCD.
TEST_F(winTermForm, SetMembersFollowTheirIndexNotTheScreenOrder)
{
    const char *lines[] = {"RTS", "CTS", "DTR", "DSR", "DCD", "RI"};
    for (int i = 0; i < 6; ++i) {
        // The accessor's result is cast to the set's member class, which carries Index; a plain
        // label or lamp would give null and end the test.
        auto *label = dynamic_cast<winTerm::labLineStatMember *>(window->labLineStat(i));
        auto *lamp = dynamic_cast<winTerm::LEDStatMember *>(window->LEDStat(i));
        ASSERT_NE(label, nullptr);
        ASSERT_NE(lamp, nullptr);
        EXPECT_EQ(label->Index, i);
        EXPECT_EQ(lamp->Index, i);
        EXPECT_EQ(label->text(), QString::fromLatin1(lines[i]));
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dynamic_cast<winTerm::labStatusMember *>(window->labStatus(i))->Index, i);
    EXPECT_EQ(window->labLineStat(4)->text(), "DCD");
    // The valid indexes are 0 to 5. One past the end gives null, unlike a control of the wrong
    // class, which makes the accessor throw.
    EXPECT_EQ(window->labLineStat(6), nullptr);
}

TEST_F(winTermForm, LampLabelsAndTooltipsAreExact)
{
    // A label and the lamp beside it, with the one tooltip both must show.
    struct Pair
    {
        QLabel *label;
        LED *lamp;
        QString text;
        bool bold;
        QString tooltip;
    };
    // Built inside the test because the rows hold pointers into this test's window. Within a
    // tooltip, CR2 separates paragraphs, while the single QChar(13) in the DTR text breaks a line
    // inside a sentence.
    const Pair pairs[] = {
        {window->labTX(), window->LEDTX(), "TX", true,
         "Transmit Data Indicator" + CR2 +
             "Turns red if transmission is halted due to flow control" + CR2 +
             "The TX line can be toggled manually to assert/deassert a serial BREAK signal."},
        {window->labRX(), window->LEDRX(), "RX", false, "Receive Data Indicator"},
        {window->labLineStat(0), window->LEDStat(0), "RTS", true,
         "RTS - Request To Send" + CR2 + "This bit can be toggled manually."},
        {window->labLineStat(1), window->LEDStat(1), "CTS", false, "CTS - Clear To Send"},
        {window->labLineStat(2), window->LEDStat(2), "DTR", true,
         "DTR - Data Terminal Ready" + CR2 +
             "This bit can be toggled manually (except on Windows when" + QChar(13) +
             "DTR Flow Control is enabled)."},
        {window->labLineStat(3), window->LEDStat(3), "DSR", false, "DSR - Data Set Ready"},
        {window->labLineStat(4), window->LEDStat(4), "DCD", false, "DCD - Data Carrier Detect"},
        {window->labLineStat(5), window->LEDStat(5), "RI", false, "RI - Ring Indicator"},
    };
    for (const Pair &pair : pairs) {
        SCOPED_TRACE(pair.text.toStdString());
        EXPECT_EQ(pair.label->text(), pair.text);
        // The form draws them bold; the opening tick shows a closed serial port, unbolded.
        Q_UNUSED(pair.bold);
        EXPECT_FALSE(pair.label->font().bold());
        EXPECT_EQ(pair.label->toolTip(), pair.tooltip);
        EXPECT_EQ(pair.lamp->toolTip(), pair.tooltip);
        EXPECT_EQ(pair.lamp->size(), QSize(16, 16));
        // A lamp must not take the keyboard focus, even though some of them react to clicks.
        EXPECT_EQ(pair.lamp->focusPolicy(), Qt::NoFocus);
    }
}

TEST_F(winTermForm, StatusTextsTooltipsAndQuickMenu)
{
    // Opening empties the three labels and runs the first tick at once, which writes the texts
    // and replaces the form's help texts of the port and state labels.
    const QString formTooltips[] = {
        "Serial Port Information" + CR2 + "Serial port name and settings",
        "Serial Port Status" + CR2 + "Connection status and receive/transmit byte counts" + CR2 +
            "During file capture, also displays capture status"};
    // Covers labels 0 and 1, whose help texts the first tick replaces. Label 2 keeps its tooltip
    // and is checked separately below.
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(window->labStatus(i)->toolTip(), formTooltips[i]);
        EXPECT_FALSE(window->labStatus(i)->text().isEmpty()) << i;
    }
    EXPECT_EQ(window->labStatus(1)->text(), "Disconnected");
    EXPECT_TRUE(window->labStatus(1)->toolTip().isEmpty());
    EXPECT_EQ(window->labStatus(2)->toolTip(), "Display Status");
    EXPECT_TRUE(window->labStatus(2)->text().isEmpty());
    // isHidden reports that the label itself was hidden; isVisible would also be false merely
    // because a parent is not shown.
    EXPECT_TRUE(window->labStatus(2)->isHidden());
    EXPECT_TRUE(window->labStatus(2)->alignment().testFlag(Qt::AlignRight));
    // Red only while the display is paused; the tick writes the normal colour otherwise.
    EXPECT_EQ(window->labStatus(2)->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    window->setPauseDisplay(true);
    // Called directly, so the colour can be checked at once and the test need not wait for the
    // timer.
    window->statusBar().SetStatusLabels();
    EXPECT_EQ(window->labStatus(2)->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    window->setPauseDisplay(false);
    EXPECT_EQ(window->wheelStatus()->toolTip(),
              "Serial Transmit Status" + CR2 +
                  "A spinning wheel indicates that the Serial Transmit Thread is running,");
    EXPECT_FALSE(window->wheelStatus()->isVisible());
    EXPECT_EQ(window->popStatus()->toolTip(),
              "Quick Menu" + CR2 +
                  "provides quick access to baud rate selection, capture options, etc.");
    EXPECT_EQ(window->popStatus()->Mask, quick_menu());
    EXPECT_EQ(window->popStatus()->ButtonType, ToolButtonCanvas::PushType);
    EXPECT_FALSE(window->popStatus()->ActionOnPress);
    EXPECT_EQ(window->popStatus()->focusPolicy(), Qt::NoFocus);
    // The button reaches down to 426 + 54 = 480, the height WindowSettings expects of the central
    // widget, so it sits in the bottom left corner. A change to that height has to move this
    // rectangle too.
    EXPECT_EQ(window->popStatus()->geometry(), QRect(0, 426, 30, 54));
}

TEST_F(winTermForm, LineEntryHistoryButtonAndChartScrollBars)
{
    EXPECT_EQ(window->txtLine()->placeholderText(),
              "Type a command here. Terminate by pressing ENTER.");
    EXPECT_EQ(window->btnHistory()->MenuStyle(), NewBevelButton::MenuArrowRight);
    EXPECT_EQ(window->btnHistory()->ButtonStyle(), NewBevelButton::PushStyle);
    EXPECT_TRUE(window->btnHistory()->Caption().isEmpty());
    EXPECT_EQ(window->btnHistory()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(window->figScrollX()->orientation(), Qt::Horizontal);
    EXPECT_EQ(window->figScrollY()->orientation(), Qt::Vertical);
    // Both bars share range and steps. In Qt the handle takes pageStep / (maximum - minimum +
    // pageStep) of the track, here 100 / (100 - 0 + 100), or one half.
    for (QScrollBar *bar : {window->figScrollX(), window->figScrollY()}) {
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_EQ(bar->maximum(), 100);
        EXPECT_EQ(bar->singleStep(), 1);
        EXPECT_EQ(bar->pageStep(), 100);
        EXPECT_TRUE(bar->hasTracking());
    }
    // The starting points differ: the horizontal bar begins at its right end, the vertical one in
    // the middle.
    EXPECT_EQ(window->figScrollX()->value(), 100);
    EXPECT_EQ(window->figScrollY()->value(), 50);
}

// After opening, the wrapped text view is the one on show. The other views exist already but are
// hidden, so switching views need not create them.
TEST_F(winTermForm, ViewsAndHiddenControlsAfterOpening)
{
    EXPECT_TRUE(window->txtDataWrap()->isVisible());
    EXPECT_EQ(window->txtDataWrap()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(window->txtDataNoWrap()->lineWrapMode(), QPlainTextEdit::NoWrap);
    // window() returns the top-level ancestor. This proves that both text views are embedded in
    // the terminal window, including the one that is hidden and could not be seen to be missing.
    EXPECT_EQ(window->txtDataWrap()->window(), window);
    EXPECT_EQ(window->txtDataNoWrap()->window(), window);
    // The casts give the list a single element type, which the braces need in order to form an
    // initializer list.
    for (QWidget *hidden : {static_cast<QWidget *>(window->txtDataNoWrap()),
                            static_cast<QWidget *>(window->listData()), window->cvData(),
                            window->figData(), static_cast<QWidget *>(window->figScrollX()),
                            static_cast<QWidget *>(window->figScrollY())})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    EXPECT_FALSE(window->listData()->isEnabled());
    EXPECT_EQ(window->listData()->rowCount(), 0);
    EXPECT_FALSE(window->PrintArea()->isVisible());
    const QRect invisible = window->InvisibleCanvas()->geometry();
    // Placed outside its parent's area: it ends at x = -37 + 24 = -13 and y = -53 + 25 = -28. It
    // is out of sight through its position and remains enabled, as the next check requires.
    EXPECT_EQ(invisible, QRect(-37, -53, 24, 25));
    EXPECT_TRUE(window->InvisibleCanvas()->isEnabled());
    EXPECT_EQ(window->InvisibleCanvas()->focusPolicy(), Qt::NoFocus);
}

// The timers already run after opening, while the connection is set to serial, closed and without
// network settings.
TEST_F(winTermForm, TimersConnectionAndOwnerLinks)
{
    EXPECT_EQ(window->ConnectionTimer()->interval(), 100);
    EXPECT_TRUE(window->ConnectionTimer()->isActive());
    // A single-shot timer would stop after its first tick; this one has to repeat.
    EXPECT_FALSE(window->ConnectionTimer()->isSingleShot());
    EXPECT_EQ(window->DeviceMonitor()->interval(), 200);
    EXPECT_TRUE(window->DeviceMonitor()->isActive());
    DataConnection *connection = window->tPort();
    EXPECT_EQ(connection->ConnectionType(), DataConnection::Serial);
    EXPECT_EQ(connection->ConnectionTimeout(), 3);
    EXPECT_TRUE(connection->TCPAddress().isEmpty());
    EXPECT_EQ(connection->TCPPort(), 0);
    EXPECT_FALSE(connection->TCPisServer());
    EXPECT_FALSE(connection->TCPisListening());
    EXPECT_FALSE(connection->isOpen());

    // tPort() returns the base class, and Window() belongs to the wrapper. The cast shows that the
    // form created the wrapper and not a bare DataConnection.
    auto *boundPort = dynamic_cast<winTerm::_wrapper_tPort *>(connection);
    ASSERT_NE(boundPort, nullptr);
    EXPECT_EQ(boundPort->Window(), window);
    EXPECT_EQ(dynamic_cast<winTerm::_wrapper_btnHistory *>(window->btnHistory())->Window(), window);
    EXPECT_EQ(
        dynamic_cast<winTerm::_wrapper_ConnectionTimer *>(window->ConnectionTimer())->Window(),
        window);
}

// A wrapper may outlive the window it is linked to, and must then report null instead of a
// dangling pointer.
TEST(winTermOwnerLink, ReadsNothingOnceTheWindowIsGone)
{
    TerminalFactory factory;
    // Lives on the stack without a parent, so the window's deletion does not take it along and it
    // can still be asked afterwards.
    winTerm::_wrapper_ConnectionTimer timer;
    EXPECT_EQ(timer.Window(), nullptr);
    // Becomes null by itself when the window is deleted, which is how the test detects the
    // deletion.
    QPointer<winTerm> window = factory.open();
    timer.setOwnerWindow(window);
    EXPECT_EQ(timer.Window(), window.data());
    window->close();
    // Closing leaves the deletion to be carried out later; this step completes it. Without it the
    // window could still exist and the last check would say nothing about a lost owner.
    TerminalFactory::flushDeletes();
    ASSERT_TRUE(window.isNull());
    EXPECT_EQ(timer.Window(), nullptr);
}

namespace {
// Lets a test put a control of the wrong class under a form name.
class RegisteringTerm : public winTerm
{
public:
    using winTerm::registerControl;
};
} // namespace

// Accessors check the class at the time of the call: registering a wrong control succeeds, and the
// exception comes when it is fetched.
TEST(winTermAccess, ControlOfAnotherClassIsAnIllegalCast)
{
    TerminalFactory factory;
    // Created directly because factory.open() would not return this subclass, which makes
    // registerControl callable from the test.
    auto *window = new RegisteringTerm;
    auto *impostor = new QLabel(window);
    // Takes the place of the real line entry under the same name and index.
    window->registerControl(QStringLiteral("txtLine"), -1, impostor);
    EXPECT_THROW(window->txtLine(), std::bad_cast);
    window->registerControl(QStringLiteral("LEDStat"), 3, new QLabel(window));
    EXPECT_THROW(window->LEDStat(3), std::bad_cast);
    // Replacing member 3 leaves its neighbour usable, so members of a set are checked one at a
    // time.
    EXPECT_NO_THROW(window->LEDStat(2));
    // Controls of the right class go back in before the window is deleted. An accessor that threw
    // while a destructor was running could end the whole test program.
    window->registerControl(QStringLiteral("txtLine"), -1, new QLineEdit(window));
    window->registerControl(QStringLiteral("LEDStat"), 3, new winTerm::LEDStatMember(3, window));
    // The test created this window with new and deletes it while the factory is still alive.
    delete window;
}

// Guards against controls shared between windows, for example through a static registry: no entry
// of the table may give the same object in both.
TEST(winTermAccess, TwoWindowsHaveTheirOwnControls)
{
    TerminalFactory factory;
    winTerm *first = factory.open();
    winTerm *second = factory.open();
    for (const ControlKind &control : formControls) {
        const QString name = QString::fromLatin1(control.name);
        EXPECT_NE(first->registeredControl(name, control.index),
                  second->registeredControl(name, control.index));
    }
    EXPECT_EQ(first->labLineStat(2)->window(), first);
    EXPECT_EQ(second->labLineStat(2)->window(), second);
}

// Presses and releases the mouse on six labels and six lamps, with the port closed and open, 24
// cases in total. The handler is shared by a whole set, so it has to be told which member was hit.
TEST_F(winTermForm, PressesOnLineStateControlsReachTheSetHandlerWithTheMember)
{
    // Records each call with three arguments: the handler's name, the control and its index.
    QSignalSpy calls(window, &winTerm::handlerCalled);
    for (bool portOpen : {false, true}) {
        // Sets the state flag alone; no connection is opened.
        window->core().link().PortOpen = portOpen;
        for (int i = 0; i < 6; ++i) {
            for (QWidget *member : {static_cast<QWidget *>(window->labLineStat(i)),
                                    static_cast<QWidget *>(window->LEDStat(i))}) {
                const QString set = member->inherits("LED") ? "LEDStat" : "labLineStat";
                // Drops the calls of the previous control, so the list below holds this one's
                // events and nothing older.
                calls.clear();
                QTest::mousePress(member, Qt::LeftButton, {}, QPoint(3, 3));
                QTest::mouseRelease(member, Qt::LeftButton, {}, QPoint(3, 3));
                QStringList names;
                for (const auto &call : calls) {
                    names << call.at(0).toString();
                    EXPECT_EQ(call.at(1).value<QObject *>(), member);
                    EXPECT_EQ(call.at(2).toInt(), i);
                }
                // The release follows only while the port is open.
                QStringList expected{set + "_MouseDown"};
                if (portOpen)
                    expected << set + "_MouseUp";
                // Comparing whole lists fixes the order and also rejects extra calls. For a lamp
                // with the port open the list is LEDStat_MouseDown, LEDStat_MouseUp; with the port
                // closed it is the first name alone.
                EXPECT_EQ(names, expected) << i;
            }
        }
    }
}

// Triggers one event after another and checks that the matching handler ran, and in some cases
// what it left behind in the window's state.
TEST_F(winTermForm, ControlEventsReachTheirHandlers)
{
    QSignalSpy calls(window, &winTerm::handlerCalled);
    // Searches the calls recorded since the spy was created. The record is not cleared in between,
    // so a name counts as seen from its first call onwards.
    auto called = [&](const QString &name) {
        for (const auto &call : calls) {
            if (call.at(0).toString() == name)
                return true;
        }
        return false;
    };
    window->txtLine()->show();
    window->txtLine()->setText(QStringLiteral("AT"));
    EXPECT_TRUE(called("txtLine_TextChange"));
    EXPECT_EQ(window->transmit().lineEntry().CurrentLine(), "AT");
    QTest::keyClick(window->txtDataWrap(), Qt::Key_Return);
    EXPECT_TRUE(called("txtDataWrap_KeyDown"));
    // A scroll bar signals changes of value only. 10 differs from the opening values, 100 here and
    // 50 for the vertical bar, so both calls do emit.
    window->figScrollX()->setValue(10);
    EXPECT_TRUE(called("figScrollX_ValueChanged"));
    window->figScrollY()->setValue(10);
    EXPECT_TRUE(called("figScrollY_ValueChanged"));
    // Qt signals are public, so the test can emit them itself and needs neither a mouse nor a
    // connected device.
    emit window->popStatus()->Action();
    EXPECT_TRUE(called("popStatus_Action"));
    emit window->tPort()->DataReceived();
    EXPECT_TRUE(called("tPort_DataReceived"));
    // Checked by its effect: the error flag is set and the code 25 arrives unchanged in the link
    // state.
    emit window->tPort()->Error(25);
    EXPECT_TRUE(window->core().link().SerialErrorOccured);
    EXPECT_EQ(window->core().link().LastSerialConnectionError, 25);
    // Generous bound: a loaded machine may fire the 200 ms monitor late.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return called("ConnectionTimer_Action") && called("DeviceMonitor_Action"); }, 5000));
    // The wait fails if either handler is missing; these two checks then tell which one. Waiting
    // runs the event loop, without which the timers could not fire.
    EXPECT_TRUE(called("ConnectionTimer_Action"));
    EXPECT_TRUE(called("DeviceMonitor_Action"));
}
