/*
 * Checks the status bar from its texts up to its mouse clicks. The first tests hand a StatusInputs
 * to StatusTexts::compose and compare the texts, colours and tips that come back. The next ones
 * write to the settings, link and counters of an open window and call SetStatusLabels, which
 * carries such values to the labels. Others compare a label's painted pixels with a plain
 * QLabel's. The click tests call the mouse handlers directly and follow the effect to the serial
 * lines, and the last one walks through the quick menu.
 */
#include "../terminal/ConnectFixture.h"
#include "HandlerLog.h"
#include "TerminalFactory.h"
#include "core/TerminalCore.h"

#include "app/App.h"
#include "connection/DataConnection.h"
#include "connection/PortObject.h"
#include "controls/LED.h"
#include "platform/SerialLines.h"
#include "terminal/StatusTexts.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowStatusBar.h"

#include <QAction>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

// The common start for the compose tests. Fields not set here keep their defaults, which describe
// a closed port at 8-N-1, so a case needs to name only what it changes.
StatusInputs serial()
{
    StatusInputs in;
    in.portName = "ttyUSB0";
    in.baudText = "115200";
    return in;
}

// The colours for a light look. With dark set, the red of a closed port becomes FF7F7F, as the
// last compose test checks.
const QColor black(0, 0, 0), red(0xFF, 0, 0), blue(0, 0, 0xFF);

} // namespace

TEST(StatusTexts, PortLabel)
{
    StatusInputs::Port usb;
    usb.description = "FT232R";
    const struct
    {
        const char *what;
        std::function<void(StatusInputs &)> set;
        const char *text;
        QColor colour;
    } cases[] = {
        {"plain", [](StatusInputs &) {}, "ttyUSB0 / 115200 8-N-1", black},
        {"no ports", [](StatusInputs &in) { in.noSerialPorts = true; }, "No Serial Ports found",
         black},
        {"none chosen", [](StatusInputs &in) { in.portName.clear(); },
         "No port selected / 115200 8-N-1", red},
        {"refused", [](StatusInputs &in) { in.ioctlError = true; }, "ttyUSB0 / ?", black},
        {"all flow",
         [](StatusInputs &in) {
             // XON flow control together with an active XOFF gives the single word XOFF in the
             // label, after CTS and DTR.
             in.flowCTS = in.flowDTR = in.flowXON = in.xoffActive = true;
             // These three are choices by index, not amounts: parity 2 is shown as E, dataBits 2
             // as 7 and stopBits 1 as 1.5.
             in.parity = 2;
             in.dataBits = 2;
             in.stopBits = 1;
         },
         "ttyUSB0 / 115200 7-E-1.5 / CTS / DTR / XOFF", black},
        {"described", [&usb](StatusInputs &in) { in.port = usb; },
         "ttyUSB0 (FT232R) / 115200 8-N-1", black},
        {"tcp server with client",
         [](StatusInputs &in) {
             // The inputs still hold the 115200 of serial(), but a TCP port shows no rate or
             // framing. The address of the connected client follows the arrow instead.
             in.portName = "TCPSERVER:4000";
             in.connectionType = 1;
             in.tcpServer = in.tcpConnected = true;
             in.tcpRemoteAddress = "127.0.0.1";
         },
         "TCPSERVER:4000 \u2190 127.0.0.1", black},
    };
    for (const auto &c : cases) {
        // Built anew for each case, so that no case sees the changes of another.
        StatusInputs in = serial();
        c.set(in);
        const StatusTexts out = StatusTexts::compose(in);
        // The arrow takes three bytes in UTF-8, so the expected text has to be decoded as such.
        // Read as Latin-1 it would become three characters and never match.
        EXPECT_EQ(out.portText, QString::fromUtf8(c.text)) << c.what;
        EXPECT_EQ(out.portColor, c.colour) << c.what;
    }
}

TEST(StatusTexts, StateLabel)
{
    const struct
    {
        const char *what;
        std::function<void(StatusInputs &)> set;
        const char *text;
        QColor colour;
    } cases[] = {
        {"closed", [](StatusInputs &) {}, "Disconnected", red},
        {"closed with error", [](StatusInputs &in) { in.lastError = "Port busy"; },
         "Disconnected (Port busy)", red},
        {"open with counts",
         [](StatusInputs &in) {
             in.portOpen = true;
             // 3723 seconds are 1 hour, 2 minutes and 3 seconds. The received count comes before
             // the sent one, and both are grouped in threes.
             in.connectedSeconds = 3723;
             in.bytesRX = 1234567;
             in.bytesTX = 0;
         },
         "Connected 01:02:03, 1,234,567 / 0 bytes", black},
        {"past a day",
         [](StatusInputs &in) {
             in.portOpen = true;
             // 25 hours are 90000 seconds. Less one day of 86400 that leaves 3600, shown as
             // 01:00:00.
             in.connectedSeconds = 25 * 3600;
             in.showCounts = false;
         },
         "Connected 01:00:00", black}, // the time of day of that many seconds: days not shown
        {"days later",
         [](StatusInputs &in) {
             in.portOpen = true;
             // Three whole days drop out and 86399 seconds remain, the last value before the clock
             // starts again at zero.
             in.connectedSeconds = 3 * 86400 + 23 * 3600 + 59 * 60 + 59;
             in.showCounts = false;
         },
         "Connected 23:59:59", black},
        {"listening",
         [](StatusInputs &in) {
             in.portOpen = in.tcpListening = true;
             in.connectionType = 1;
             // With the timer and the counts off, only the word for the state is left, so the
             // expected text needs no times or bytes. The macro cases do the same.
             in.showTimer = in.showCounts = false;
         },
         "Listening", black},
        {"capture paused",
         [](StatusInputs &in) {
             // An open capture that is not enabled counts as paused. Its byte count is not
             // grouped, unlike the counts of the connection, and the file's name stays out because
             // showCaptureFileName is not set.
             in.captureOpen = true;
             in.captureBytes = 12345;
             in.captureFile = "/tmp/cap.txt";
         },
         "Disconnected, Capture paused, 12345 Bytes", red},
        {"capture name shown",
         [](StatusInputs &in) {
             // Only the last part of the path is shown. The colour stays red because it follows
             // the closed port, not the capture.
             in.captureOpen = in.captureEnabled = in.showCaptureFileName = true;
             in.captureFile = "/tmp/cap.txt";
         },
         "Disconnected, Capturing... 0 Bytes \u2192 cap.txt", red},
        {"macro running",
         [](StatusInputs &in) {
             // A macro that runs on an open port turns the whole label blue and is shown by its
             // label in quotes.
             in.portOpen = in.macroRunning = true;
             in.showTimer = in.showCounts = false;
             in.macroLabel = "Init";
         },
         "Connected, Macro: \"Init\"", blue},
        {"macro halted",
         [](StatusInputs &in) {
             // A halt by XOFF drops both the macro's label and the blue. The case after this one
             // reaches the same words through a closed port, where the colour is red.
             in.portOpen = in.macroRunning = in.haltedXOFF = true;
             in.showTimer = in.showCounts = false;
         },
         "Connected, Macro paused", black},
        {"macro closed", [](StatusInputs &in) { in.macroRunning = true; },
         "Disconnected, Macro paused", red},
        {"a transfer's note",
         [](StatusInputs &in) {
             in.portOpen = in.macroRunning = true;
             in.showTimer = in.showCounts = false;
             in.macroLabel = "Init";
             // The note is placed between the state and the macro and is taken over as it is, so
             // its own full stop stands before the comma.
             in.transferNote = "Sent whole before the end: a.bin.";
         },
         "Connected, Sent whole before the end: a.bin., Macro: \"Init\"", blue},
    };
    for (const auto &c : cases) {
        StatusInputs in = serial();
        c.set(in);
        const StatusTexts out = StatusTexts::compose(in);
        EXPECT_EQ(out.stateText, QString::fromUtf8(c.text)) << c.what;
        EXPECT_EQ(out.stateColor, c.colour) << c.what;
    }
}

TEST(StatusTexts, TipsPauseBreakAndDarkColours)
{
    // One set of inputs is carried through the whole test, so each step builds on the assignments
    // before it. The port stays closed to the end, which is why the last state colour is the dark
    // form of red.
    StatusInputs in = serial();
    EXPECT_EQ(StatusTexts::compose(in).portTip, "Serial Port information unavailable");
    StatusInputs::Port usb{"ttyUSB0", "", "in", "out", 100, 200, "", "ACME"};
    in.port = usb;
    EXPECT_EQ(StatusTexts::compose(in).portTip,
              "Input Driver Name: in\nOutput Driver Name: out\nRated Speed: 100\n"
              "Maximum Speed: 200\nManufacturer: ACME");
    // The port's details are still set, yet the connection type decides: a TCP connection shows
    // none of them in its tip.
    in.connectionType = 1;
    in.tcpEndpoint = 1;
    EXPECT_EQ(StatusTexts::compose(in).portTip, "TCP Connection (SERVER)");
    // An endpoint of -1 leaves out the word in brackets.
    in.tcpEndpoint = -1;
    EXPECT_EQ(StatusTexts::compose(in).portTip, "TCP Connection");

    // A transfer's note, cut short in a narrow window, is whole in the state's tip.
    in.transferNote = "Received whole and kept: a.bin.";
    EXPECT_EQ(StatusTexts::compose(in).stateTip, "Received whole and kept: a.bin.");
    // With both present, the capture's full path comes first and the note goes on a line of its
    // own.
    in.captureOpen = true;
    in.captureFile = "/tmp/cap.txt";
    EXPECT_EQ(StatusTexts::compose(in).stateTip, "/tmp/cap.txt\nReceived whole and kept: a.bin.");

    in.pauseDisplay = in.breakIsSet = in.dark = true;
    const StatusTexts out = StatusTexts::compose(in);
    EXPECT_EQ(out.pauseText, "Display Paused");
    EXPECT_EQ(out.pauseColor, QColor(0xFF, 0x7F, 0x7F));
    EXPECT_EQ(out.stateColor, QColor(0xFF, 0x7F, 0x7F));
    EXPECT_EQ(out.txCaption, "BRK");
}

// Opens a window for each test and logs the handlers it runs. Members are destroyed in reverse
// order, so the log goes before the factory that opened its window; keep the factory declared
// first.
class StatusBar : public testing::Test
{
protected:
    void SetUp() override
    {
        w = factory.open();
        log = std::make_unique<HandlerLog>(w);
    }
    TerminalFactory factory;
    winTerm *w = nullptr;
    std::unique_ptr<HandlerLog> log;
};

TEST_F(StatusBar, TickWritesTheLabelsAndLamps)
{
    PortObject port;
    port.Name = "ttyS9";
    // Replaces the list of ports, so that the test does not depend on those of the machine.
    factory.app().Ports = {port};
    w->core().settings().connection.PortName = "ttyS9";
    // The rate as a settings file gives it: a listed rate, a custom one (which joins the
    // window's list), and one set by hand that the list lacks (shown as 9600, as it connects).
    const QList<QPair<QString, QString>> rates = {{"BaudRate = 115200", "115200"},
                                                  {"BaudRate = 31250", "31250"}};
    for (const auto &[line, shown] : rates) {
        w->ApplySettings(line);
        w->statusBar().SetStatusLabels();
        EXPECT_EQ(w->labStatus(0)->text(), "ttyS9 / " + shown + " 8-N-1") << qPrintable(line);
    }
    EXPECT_TRUE(w->core().link().BaudRates.contains(31250));
    // Written straight into the settings, the rate skips ApplySettings and so does not join the
    // window's list as 31250 did.
    w->core().settings().connection.BaudRate = 12345;
    w->statusBar().SetStatusLabels();
    EXPECT_EQ(w->labStatus(0)->text(), "ttyS9 / 9600 8-N-1");
    w->core().settings().connection.BaudRate = 19200;
    w->setPauseDisplay(true);
    w->statusBar().SetStatusLabels();
    EXPECT_EQ(w->labStatus(0)->text(), "ttyS9 / 19200 8-N-1");
    EXPECT_EQ(w->labStatus(1)->text(), "Disconnected");
    EXPECT_EQ(w->labStatus(2)->text(), "Display Paused");
    EXPECT_FALSE(w->labStatus(2)->isHidden());
    w->setPauseDisplay(false);
    w->statusBar().SetStatusLabels();
    EXPECT_TRUE(w->labStatus(2)->isHidden());

    // With the port closed the lamp's state is -1 whatever is asked for. Once PortOpen is set the
    // same call gives 0, and false as the second argument gives 1.
    w->statusBar().SetLED(0, true, false);
    EXPECT_EQ(w->LEDStat(0)->State(), -1);
    w->core().link().PortOpen = true;
    w->statusBar().SetLED(0, true, false);
    EXPECT_EQ(w->LEDStat(0)->State(), 0);
    w->statusBar().SetLED(0, false, false);
    EXPECT_EQ(w->LEDStat(0)->State(), 1);
}

// A tick with nothing new leaves the labels alone (a text written over them stays), and a tick
// after any shown value changed writes the label that shows it.
TEST_F(StatusBar, LabelsAreWrittenOnlyWhenWhatTheyShowChanges)
{
    PortObject port;
    port.Name = "ttyS9";
    factory.app().Ports = {port};
    w->core().settings().connection.PortName = "ttyS9";
    // Five seconds back, so that the clock's case, which moves it by another 60, goes from about
    // 00:00:05 to about 00:01:05.
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-5);
    struct Case
    {
        // Names the case in a failure message, and for the clock it also decides whether the timer
        // is shown.
        const char *what;
        // The port state the case needs: byte counts and the connection time are part of the label
        // only while the port is open.
        bool open;
        std::function<void(winTerm *)> change;
        // Index of the label that has to be written again after the change.
        int label;
    };
    const std::vector<Case> cases = {
        {"rate", false, [](winTerm *w) { w->core().settings().connection.BaudRate = 19200; }, 0},
        {"flow", false, [](winTerm *w) { w->core().settings().connection.FlowControlCTS = true; },
         0},
        {"error", false,
         [](winTerm *w) { w->core().link().LastConnectionErrorMessage = "Port busy"; }, 1},
        {"bytes", true, [](winTerm *w) { w->core().counters().ByteCountRX += 1234; }, 1},
        {"clock", true, [&](winTerm *w) { w->core().link().ConnectionTime = start.addSecs(-60); },
         1},
        {"paused", false, [](winTerm *w) { w->setPauseDisplay(true); }, 2},
    };
    for (const Case &c : cases) {
        // The cases share one window, so everything an earlier case may have changed is put back
        // first. The received count is only added to, which changes the text from any starting
        // value.
        w->core().settings().connection.BaudRate = 115200;
        w->core().settings().connection.FlowControlCTS = false;
        w->core().link().LastConnectionErrorMessage.clear();
        w->setPauseDisplay(false);
        w->core().link().PortOpen = c.open;
        w->core().link().ConnectionTime = start;
        // Only the clock's own case shows it, so that a second passing cannot change a label.
        w->core().settings().status.ShowConnectionTimer = std::string(c.what) == "clock";
        w->statusBar().SetStatusLabels();
        const QString shown = w->labStatus(c.label)->text();
        // A marker put in behind the status bar's back. It survives the next tick only if the bar
        // compares new texts with what it last worked out, not with what the label holds.
        w->labStatus(c.label)->setText("written over");
        w->statusBar().SetStatusLabels();
        EXPECT_EQ(w->labStatus(c.label)->text(), "written over") << c.what;
        c.change(w);
        w->statusBar().SetStatusLabels();
        // The missing marker proves that the label was written, and the next check proves that it
        // was written with a new text and not the old one again.
        EXPECT_NE(w->labStatus(c.label)->text(), "written over") << c.what;
        EXPECT_NE(w->labStatus(c.label)->text(), shown) << c.what;
    }
    // PortOpen was set by hand with no connection behind it, so the window is left marked as
    // closed.
    w->core().link().PortOpen = false;
}

// The connection clock changes the status text every second: the new text redraws the label,
// and the window is not laid out again for it.
TEST_F(StatusBar, ANewStatusTextDoesNotLayTheWindowOut)
{
    // Counts the requests that make a layout run again.
    struct LayoutRequests : QObject
    {
        int count = 0;
        // Sees events before their receivers do. The condition adds 0 or 1, and returning false
        // lets the event go on, so the window behaves as it would without the counter.
        bool eventFilter(QObject *receiver, QEvent *event) override
        {
            const auto *widget = qobject_cast<QWidget *>(receiver);
            count += event->type() == QEvent::LayoutRequest && widget && widget->layout();
            return false;
        }
    } requests;
    // Opening the window may have left layout requests in the queue. They are delivered before the
    // filter goes in, so that they are not counted.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    const int portWidth = w->labStatus(0)->width();
    // Installed on the application, the filter sees the events of all widgets, so a layout run
    // anywhere in the window would be noticed.
    qApp->installEventFilter(&requests);
    for (int label = 0; label < 2; ++label)
        w->labStatus(label)->setText(QString("Connected 00:00:%1, 0 / 0 bytes").arg(label));
    // Layout requests are posted, not sent at once. Without this call none would have arrived yet
    // and the count of zero would prove nothing.
    QCoreApplication::sendPostedEvents();
    qApp->removeEventFilter(&requests);
    EXPECT_EQ(requests.count, 0);
    // The labels still follow the window's width.
    w->resize(w->width() + 40, w->height());
    QCoreApplication::sendPostedEvents();
    // The first label takes up all of the 40 pixels the window gained.
    EXPECT_EQ(w->labStatus(0)->width(), portWidth + 40);
}

// Draws the label on white without the DrawWindowBackground flag, so that the window's background
// does not get into the picture unless the label fills its own. Two labels then compare equal when
// their own painting is the same.
static QImage painted(QLabel *label)
{
    QImage image(label->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// A plain label that paints as the status label would with the same text.
static void lookAlike(QLabel &reference, const QLabel *label)
{
    // Copies what affects the painting, the size included, since images of different sizes never
    // compare equal. Call it after the label has its final size.
    reference.setFont(label->font());
    reference.setPalette(label->palette());
    reference.setAlignment(label->alignment());
    reference.setAutoFillBackground(label->autoFillBackground());
    reference.resize(label->size());
}

// A label narrower than its text shows the start and an ellipsis, and still holds the whole text.
TEST_F(StatusBar, NarrowLabelsEndInAnEllipsis)
{
    const QString whole = "ttyUSB0 / 115200 8-N-1 (USB Serial Converter, FTDI, 12 Mbit/s)";
    QLabel *label = w->labStatus(0);
    label->setText(whole);
    // The row gives its text a fixed size, so that a new text lays nothing out again.
    label->setFixedSize(90, label->height());
    QLabel reference;
    lookAlike(reference, label);
    // The width is that of the contents, not of the label, because a frame or margin takes room
    // from the text.
    reference.setText(
        label->fontMetrics().elidedText(whole, Qt::ElideRight, label->contentsRect().width()));
    // Makes sure that 90 pixels really are too few with the font in use. If the text fitted, the
    // comparison below would say nothing about eliding.
    ASSERT_TRUE(reference.text().endsWith(QChar(0x2026)));
    EXPECT_EQ(painted(label), painted(&reference));
    // The cut exists only in the painting; whoever reads the label's text gets all of it.
    EXPECT_EQ(label->text(), whole);
    // Text that fits is painted as it stands.
    label->setText("COM1");
    reference.setText("COM1");
    EXPECT_EQ(painted(label), painted(&reference));
}

// The clock's text each second differs only in digits; its width is not shaped anew when the
// font's digits are all of one width, and a text that fits only just is still measured.
TEST_F(StatusBar, ClockTextsAreElidedExactlyWhereverTheyEnd)
{
    // The first three have the same number of characters and differ only in digits. The last has
    // one digit more, so the width at which it just fits is a different one.
    const QStringList texts = {"Connected 00:00:01, 0 / 0 bytes", "Connected 00:00:02, 0 / 0 bytes",
                               "Connected 00:11:58, 0 / 0 bytes",
                               "Connected 00:11:58, 12 / 0 bytes"};
    QLabel *label = w->labStatus(1);
    const QFontMetrics metrics = label->fontMetrics();
    const int whole = metrics.horizontalAdvance(texts.first());
    // The widths step around the first text's own: a pixel too narrow, equal, a pixel wider, and a
    // little more than one average character wider.
    for (int width : {whole - 1, whole, whole + 1, whole + metrics.averageCharWidth() + 1}) {
        label->setFixedSize(width, label->height());
        QLabel reference;
        lookAlike(reference, label);
        // The same label takes the texts one after the other, so a width it kept from the text
        // before would show up here as a wrong cut. The reference is measured anew for each text.
        for (const QString &text : texts) {
            label->setText(text);
            const int room = label->contentsRect().width();
            reference.setText(metrics.horizontalAdvance(text) <= room
                                  ? text
                                  : metrics.elidedText(text, Qt::ElideRight, room));
            EXPECT_EQ(painted(label), painted(&reference))
                << text.toStdString() << " in " << width << " (whole " << whole << ")";
        }
    }
}

// Adds typed access to the labels and lamps, as the mouse handlers take the window's own member
// types. The casts are not checked at run time, so an index must belong to a control of that type.
class StatusClicks : public ConnectTest
{
protected:
    winTerm::labLineStatMember *label(int i) const
    {
        return static_cast<winTerm::labLineStatMember *>(window->labLineStat(i));
    }
    winTerm::LEDStatMember *lamp(int i) const
    {
        return static_cast<winTerm::LEDStatMember *>(window->LEDStat(i));
    }
};

TEST_F(StatusClicks, ClicksToggleLinesAndBreakOnlyWhenTheyMay)
{
    // While nothing is connected, a press on the caption or on a lamp is turned down. The same
    // press on the lamp is accepted once connectSerial has run.
    EXPECT_FALSE(window->statusBar().labTX_MouseDown(window->labTX(), 1, 1));
    EXPECT_FALSE(window->statusBar().LEDStat_MouseDown(lamp(0), 1, 1));
    connectSerial();
    EXPECT_TRUE(window->statusBar().LEDStat_MouseDown(lamp(0), 1, 1));
    // The checks are relative to these starting values, so the test does not depend on how a
    // connect leaves the two lines.
    const bool rts = window->connection().GetRTS();
    const bool dtr = window->connection().GetDTR();
    // The first label switches RTS and the third lamp switches DTR, so labels and lamps are both
    // covered with one click each.
    window->statusBar().labLineStat_MouseUp(label(0), 1, 1);
    window->statusBar().LEDStat_MouseUp(lamp(2), 1, 1);
    window->statusBar().labLineStat_MouseUp(label(1), 1, 1); // an input line: nothing
    EXPECT_EQ(window->connection().GetRTS(), !rts);
    EXPECT_EQ(window->connection().GetDTR(), !dtr);
    // Looks at the outputs of the line itself, so the toggle must have gone through the connection
    // and not just changed a stored value.
    EXPECT_EQ((lines->outputs & Platform::LineRTS) != 0, !rts);
    window->statusBar().labLineStat_MouseUp(label(0), -1, 1); // released off the label
    EXPECT_EQ(window->connection().GetRTS(), !rts);

    // A release on the caption sets break, both in the window's state and on the line. The caption
    // is checked after the next refresh.
    window->statusBar().labTX_MouseUp(window->labTX(), 1, 1);
    EXPECT_TRUE(window->core().flow().BreakIsSet);
    EXPECT_TRUE(lines->breakOn);
    window->statusBar().SetStatusLabels();
    EXPECT_EQ(window->labTX()->text(), "BRK");
    // Rows run from 0 to height - 1, so a y equal to the height is the first one below the lamp.
    // Break has to stay on.
    window->statusBar().LEDTX_MouseUp(window->LEDTX(), 1,
                                      window->LEDTX()->height()); // off the lamp
    EXPECT_TRUE(window->core().flow().BreakIsSet);
    window->statusBar().LEDTX_MouseUp(window->LEDTX(), 1, 1);
    EXPECT_FALSE(lines->breakOn);
    window->statusBar().SetStatusLabels();
    EXPECT_EQ(window->labTX()->text(), "TX");
}

TEST_F(StatusClicks, TransmitLampDoesNothingOnANonSerialConnection)
{
    // This port opens without hardware, so the click is ignored because of the connection's type
    // and not because the port is closed.
    window->core().settings().connection.PortName = "NULL";
    window->connection().DoConnect();
    ASSERT_TRUE(window->core().link().PortOpen);
    window->statusBar().LEDTX_MouseUp(window->LEDTX(), 1, 1);
    EXPECT_FALSE(window->core().flow().BreakIsSet);
}

TEST_F(StatusBar, QuickMenuConnectsAndChoosesPortAndRate)
{
    // Gives the rate menu a known checked entry, the ninth.
    w->core().settings().connection.BaudRate = 9600;
    std::unique_ptr<QMenu> menu(w->buildQuickMenu());
    ASSERT_TRUE(menu);
    QStringList top;
    for (QAction *a : menu->actions())
        top << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(top, QStringList({"Connect", "-", "Port", "-", "Baudrates"}));
    // The window's own list: the application's sixteen rates.
    QMenu *rates = menu->actions().last()->menu();
    ASSERT_EQ(rates->actions().size(), 16);
    EXPECT_EQ(rates->actions().at(0)->text(), "300");
    EXPECT_TRUE(rates->actions().at(8)->isChecked()); // 9600
    EXPECT_EQ(rates->actions().at(14)->text(), "115200");
    // Passes the action straight to the handler, so no menu has to be opened on the screen.
    w->quickMenuChosen(rates->actions().at(14));
    EXPECT_EQ(w->core().settings().connection.BaudRate, 115200);

    QMenu *ports = menu->actions().at(2)->menu();
    // Entries are found by their text, since their position depends on how many ports are listed.
    for (QAction *a : ports->actions()) {
        if (a->text() == "NULL Device")
            w->quickMenuChosen(a);
    }
    EXPECT_EQ(w->core().settings().connection.PortName, "NULL");
    EXPECT_EQ(w->tPort()->ConnectionType(), DataConnection::Null);
    for (QAction *a : ports->actions()) {
        if (a->text() == "TCP Connection...")
            w->quickMenuChosen(a);
    }
    EXPECT_EQ(w->tPort()->ConnectionType(), DataConnection::Null); // only the dialog's OK
    EXPECT_EQ(log->names.count("ShowTCPconfigDialog"), 1);
    w->quickMenuChosen(menu->actions().first());
    EXPECT_TRUE(w->core().link().PortOpen);
    // A menu shows the state at the time it was built, so a new one is needed after each connect.
    // The reset deletes the old menu, and ports and rates must not be used after it.
    menu.reset(w->buildQuickMenu());
    EXPECT_EQ(menu->actions().first()->text(), "Disconnect");
    w->quickMenuChosen(menu->actions().first());
    EXPECT_FALSE(w->core().link().PortOpen);

    // Marks a serial connection as open by hand, as the connection above was not a serial one.
    w->core().link().PortOpen = true;
    w->tPort()->setConnectionType(DataConnection::Serial);
    menu.reset(w->buildQuickMenu());
    EXPECT_EQ(menu->actions().first()->text(), "Disconnect");
    EXPECT_EQ(menu->actions().size(), 3); // no port submenu while connected
}
