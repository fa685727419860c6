// Window, settings, capture and display operations on headless windows.
#include "AutomationFixture.h"

#include "DeviceFolder.h"
#include "FakeSerialLines.h"
#include "PtyPair.h"

#include "connection/PortObject.h"
#include "controls/NewEditField.h"
#include "core/SettingsBinding.h"
#include "core/TerminalCore.h"
#include "terminal/HexView.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/WindowTransfer.h"
#include "terminal/window/winTerm.h"
#include "transfer/FileTransferState.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <termios.h>

namespace {

// A file that cannot be opened gives the same empty array as an empty one, so a comparison with
// expected text fails without a separate check for the file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The assertion leaves only this helper: the calling test records the failure and goes on. The
// QFile is closed when it goes out of scope, so the content is written out before the caller hands
// the path to the engine.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

// Keeps identifiers apart from positions. The two windows get identifiers 0 and 1; once the first
// is closed, identifier 1 stands at position 0, so a position is valid only until the list
// changes.
TEST_F(AutomationTest, WindowsAreOpenedCountedNamedAndClosed)
{
    const qint64 first = engine().NewWindow();
    const qint64 second = engine().NewWindow();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(engine().WindowCount(), 2);
    EXPECT_EQ(engine().WindowID(1), second);
    EXPECT_EQ(engine().WindowID(2), -1);
    EXPECT_EQ(engine().WindowID(-1), -1);
    EXPECT_EQ(engine().WindowName(0), "Untitled_0");
    EXPECT_EQ(engine().WindowName(2), "");
    EXPECT_EQ(engine().IndexOfWindowID(second), 1);
    // The lookup by name ignores letter case but does not trim: the leading blank in the next
    // lookup makes it miss and answer -1.
    EXPECT_EQ(engine().WindowIDfromName("untitled_1"), second);
    EXPECT_EQ(engine().WindowIDfromName(" Untitled_1"), -1);
    EXPECT_FALSE(app().ScriptIsRunning);

    // Unsaved settings and an open question would stop a user's close; a script's does not.
    winTerm *window = windowOf(first);
    window->setContentsChanged(true);
    engine().CloseWindow(first);
    TerminalFactory::flushDeletes();
    EXPECT_EQ(engine().WindowCount(), 1);
    EXPECT_EQ(engine().IndexOfWindowID(second), 0);
    // Prints each recorded dialog as JSON, so a failure shows which question appeared instead of
    // only that there was one.
    for (const QJsonObject &entry : factory.dialogs().entries())
        ADD_FAILURE() << QJsonDocument(entry).toJson().toStdString();

    // This setting holds even against a script: the close that follows has no effect and the count
    // stays at 1, unlike the close with unsaved changes above.
    windowOf(second)->core().settings().frame.PreventWindowClosure = true;
    engine().CloseWindow(second);
    EXPECT_EQ(engine().WindowCount(), 1);
    EXPECT_EQ(engine().NewWindow(), 2); // below the highest, a freed identifier waits
}

TEST_F(AutomationTest, SettingsAreSavedToAPathAndLoadedBackOnce)
{
    QTemporaryDir dir;
    winTerm *window = openWindow();
    const qint64 id = idOf(window);
    // A new window starts with 9600, so finding 19200 in the saved file proves that the window's
    // own value was written and not a default.
    ASSERT_TRUE(engine().SetParameter(id, "BaudRate", "19200"));
    const QString path = dir.filePath("Lab.BrenvaleSettings");
    EXPECT_TRUE(engine().SaveSetting(id, path));
    // Saving ties the window to the path. The LoadSetting call below depends on this: it finds the
    // path already shown and answers the same identifier.
    EXPECT_EQ(window->core().flags().Document, path);
    EXPECT_EQ(window->windowTitle(), "Lab.BrenvaleSettings");
    EXPECT_TRUE(readFile(path).contains("BaudRate = 19200"));

    EXPECT_EQ(engine().LoadSetting(path), id); // the window showing it, no second one
    EXPECT_EQ(engine().WindowCount(), 1);
    // A path that does not exist and one that is not absolute both answer -1, and the count
    // checked afterwards shows that neither attempt leaves a window behind.
    EXPECT_EQ(engine().LoadSetting(dir.filePath("missing.BrenvaleSettings")), -1);
    EXPECT_EQ(engine().LoadSetting("relative.BrenvaleSettings"), -1);
    EXPECT_EQ(engine().WindowCount(), 1);

    // A folder cannot be written: False without a message, the document taken all the same.
    EXPECT_FALSE(engine().SaveSetting(id, dir.path()));
    EXPECT_EQ(window->core().flags().Document, dir.path());
    EXPECT_FALSE(engine().SaveSetting(id, ""));
    EXPECT_TRUE(factory.dialogs().entries().isEmpty());

    // A FIFO (or a device, for root) is not replaced by the settings text.
    const QString fifo = dir.filePath("pipe.BrenvaleSettings");
    // mkfifo takes bytes, hence the encoding to the file system's form. Nothing reads from this
    // FIFO, so a save that opened it for writing in blocking mode would hang here rather than
    // fail.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(engine().SaveSetting(id, fifo));
    struct stat st;
    // Looks at the path again after the refused save. A save that wrote a new file and renamed it
    // over the path would leave a regular file, and the type check would catch it.
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(AutomationTest, ParametersAreReadAndSetByName)
{
    winTerm *window = openWindow();
    const qint64 id = idOf(window);
    window->core().settings().connection.PortName = QStringLiteral("ttyS1");
    struct Get
    {
        QString name;
        QString value;
    };
    // Names match in any letter case but are not trimmed, and an unknown name reads as an empty
    // string, so an empty answer alone does not tell a missing setting from an empty one.
    const Get gets[] = {
        {"baudrate", "9600"}, {" BaudRate", ""}, {"Port", "ttyS1"}, {"NoSuchKey", ""}};
    for (const Get &get : gets)
        EXPECT_EQ(engine().GetParameter(id, get.name), get.value) << get.name.toStdString();
    // Left out of all parameters, but readable by name.
    EXPECT_TRUE(QRegularExpression("^-?\\d+,-?\\d+,\\d+,\\d+$")
                    .match(engine().GetParameter(id, "windowposition"))
                    .hasMatch());

    // A value of an existing setting is applied and answered True when the setting can take it;
    // one it cannot take is answered False and changes nothing.
    struct Set
    {
        QString name;
        QString value;
        bool accepted;
    };
    // The rows run in order on one window, so their effects add up. RXBufferSize refuses "abc" and
    // then takes 12000, which is read back below; BaudRate refuses "-5", so the full list further
    // down still has to show 9600.
    const Set sets[] = {{"ChartTitle", "a = b", true},
                        {"LocalEcho", "TRUE", true},
                        {"LocalEcho", "maybe", false},
                        {"RXBufferSize", "abc", false},
                        {"RXBufferSize", "12000", true},
                        {"Parity", "Q", false},
                        {"Parity", "even", true},
                        {"BaudRate", "-5", false},
                        {"NoSuchKey", "1", false},
                        {" Parity", "E", false},
                        {"TextFontColor", "&h00FF0000", true}};
    for (const Set &set : sets) {
        EXPECT_EQ(engine().SetParameter(id, set.name, set.value), set.accepted)
            << set.name.toStdString() << " = " << set.value.toStdString();
    }
    // A value holding "=" reads back whole: the line splits at its first "=" only.
    EXPECT_EQ(engine().GetParameter(id, "ChartTitle"), "a = b");
    EXPECT_EQ(engine().GetParameter(id, "RXBufferSize"), "12000");
    // Parity is given as a word but stored as a number: "even" has become 2, and the refused rows
    // before and after it have not changed that.
    EXPECT_EQ(window->core().settings().connection.Parity, 2);

    const QString all = engine().GetAllParameters(id);
    // The full list starts with Port and BaudRate in this order, one "name = value" to a line. CR
    // LF separates the lines and does not follow the last one.
    EXPECT_TRUE(all.startsWith("Port = ttyS1\r\nBaudRate = 9600\r\n"));
    EXPECT_FALSE(all.contains("WindowPosition"));
    EXPECT_FALSE(all.endsWith("\r\n"));
    // Finds a line feed that has no carriage return before it, so a value or separator with a bare
    // line feed would fail the check.
    EXPECT_FALSE(all.contains(QRegularExpression("[^\r]\n")));
    EXPECT_FALSE(window->core().flags().ScriptIsRunning);
}

TEST_F(AutomationTest, ManySettingsInOnePassRebuildTheToolbarOnce)
{
    winTerm *window = openWindow();
    const qint64 id = idOf(window);
    // Lets work queued by opening the window run before the counter is connected; otherwise a
    // rebuild from the opening could be counted as one caused by the settings.
    QCoreApplication::processEvents();
    int rebuilds = 0;
    QObject::connect(window, &winTerm::handlerCalled, &watch,
                     [&](const QString &name) { rebuilds += name == "InitializeToolbar" ? 1 : 0; });
    // The loop never returns to the event loop, so the fifty changes only leave a rebuild pending:
    // the count is still 0 after it, and the single pass that follows brings it to 1, not 50.
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(engine().SetParameter(id, "TXCharDelay", QString::number(i)));
    EXPECT_EQ(rebuilds, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(rebuilds, 1);
    // A refused setting must not ask for a rebuild, so the count stays at 1 after another pass
    // through the event loop.
    EXPECT_FALSE(engine().SetParameter(id, "NoSuchKey", "1"));
    QCoreApplication::processEvents();
    EXPECT_EQ(rebuilds, 1);
}

TEST_F(AutomationTest, SerialSettingsAreAppliedToTheOpenPortAtOnce)
{
    PtyPair pty;
    DeviceFolder devices;
    ASSERT_TRUE(pty.isValid());
    // The pty gets its device name before the port list is read, so that the list can include
    // ttyTEST0 when the window connects by that name.
    ASSERT_TRUE(devices.plug("ttyTEST0", pty.slavePath()));
    app().GetSerialPorts(false, true);
    winTerm *window = openWindow();
    auto lines = std::make_shared<FakeSerialLines>();
    window->tPort()->setLineDriver(lines);
    window->core().settings().connection.PortName = QStringLiteral("ttyTEST0");
    const qint64 id = idOf(window);
    ASSERT_TRUE(engine().Connect(id));
    // Asks the terminal device itself through the slave side, not the program's settings, so it
    // turns true only when the change has really reached the port. If the attributes cannot be
    // read, the answer is false.
    const auto twoStopBits = [&] {
        termios tty{};
        return tcgetattr(pty.slaveFd(), &tty) == 0 && (tty.c_cflag & CSTOPB);
    };
    EXPECT_FALSE(twoStopBits());
    ASSERT_TRUE(engine().SetParameter(id, "sToPbItS", "2"));
    EXPECT_TRUE(twoStopBits());
    // A pty keeps no parity; the port was asked for it all the same.
    ASSERT_TRUE(engine().SetParameter(id, "PARITY", "E"));
    EXPECT_EQ(window->tPort()->settings().parity, 2);
    ASSERT_TRUE(engine().SetParameter(id, "DTRDefaultState", "false"));
    EXPECT_FALSE(engine().GetDTR(id));
    // Other settings, the port name among them, are not applied to the open port.
    window->core().settings().connection.StopBits = 0;
    // Drops the calls made by connecting and by the DTR change, so that the record holds only what
    // the next two settings cause.
    lines->calls.clear();
    ASSERT_TRUE(engine().SetParameter(id, "LocalEcho", "true"));
    ASSERT_TRUE(engine().SetParameter(id, "Port", "TCP:127.0.0.1:1"));
    // StopBits was set to 0 directly in the settings, behind the engine's back, while the port
    // still runs with two. Had LocalEcho or Port applied the serial settings again, the device
    // would have lost its second stop bit.
    EXPECT_TRUE(twoStopBits());
    EXPECT_TRUE(lines->calls.filter("setModemLines").isEmpty());
    // The new port name is only stored: the connection made through ttyTEST0 stays open although
    // the parameter now reads as a TCP address.
    EXPECT_TRUE(engine().IsConnected(id));
    EXPECT_EQ(engine().GetParameter(id, "Port"), "TCP:127.0.0.1:1");
}

TEST_F(AutomationTest, PortSelectionTakesOnlyListedPortsOfAClosedWindow)
{
    winTerm *window = openWindow();
    const qint64 id = idOf(window);
    // A fixed list replaces the one found on the machine, so valid positions are exactly 0 to 2
    // and 3 is the first one past the end.
    app().Ports = {PortObject(), PortObject(), PortObject()};
    app().Ports[0].Name = "ttyA";
    app().Ports[1].Name = "ttyB";
    app().Ports[2].Name = "ttyC";
    EXPECT_EQ(engine().SerialPortCount(), 3);
    EXPECT_EQ(engine().SerialPortName(2), "ttyC");
    EXPECT_EQ(engine().SerialPortName(3), "");
    EXPECT_EQ(engine().SerialPortName(-1), "");
    EXPECT_FALSE(engine().SetCurrentSerialPort(id, 3));
    // A negative position is taken: the window is left without a port name.
    EXPECT_TRUE(engine().SetCurrentSerialPort(id, -1));
    EXPECT_EQ(window->core().settings().connection.PortName, "");
    EXPECT_TRUE(engine().SetCurrentSerialPort(id, 2));
    EXPECT_EQ(window->core().settings().connection.PortName, "ttyC");
    EXPECT_EQ(engine().GetCurrentSerialPort(id), 2);
    // A name that is not in the list has no position, so the query answers -1.
    window->core().settings().connection.PortName = QStringLiteral("TCP:127.0.0.1:9");
    EXPECT_EQ(engine().GetCurrentSerialPort(id), -1);
    // Marks the window as connected without opening anything; even the listed position 0 is then
    // refused. The flag is lowered again so that the window does not end the test marked as open.
    window->core().link().PortOpen = true;
    EXPECT_FALSE(engine().SetCurrentSerialPort(id, 0));
    window->core().link().PortOpen = false;
}

TEST_F(AutomationTest, CaptureStartReplacesAFileAndAppendKeepsIt)
{
    QTemporaryDir dir;
    LoopbackServer peer(false);
    const qint64 id = connectedTo(peer);
    const QString path = dir.filePath("capture.txt");
    // The old content makes the two ways of starting distinguishable: CaptureStart must remove
    // "old|", while CaptureAppend must keep what the first capture wrote.
    writeFile(path, "old|");

    EXPECT_TRUE(engine().CaptureStart(id, path));
    engine().Receive(id, "one|");
    engine().CapturePause(id);
    engine().Receive(id, "skipped|");
    engine().CaptureResume(id);
    engine().Receive(id, "two|");
    engine().CaptureStop(id);
    // Text received during the pause is left out for good; resuming does not write "skipped|"
    // afterwards.
    EXPECT_EQ(readFile(path), "one|two|");

    EXPECT_TRUE(engine().CaptureAppend(id, path));
    engine().Receive(id, "three|");
    engine().CaptureStop(id);
    EXPECT_EQ(readFile(path), "one|two|three|");

    EXPECT_FALSE(engine().CaptureStart(id, dir.filePath("no/such/folder.txt")));
    EXPECT_FALSE(engine().CaptureAppend(id, "relative.txt"));
    EXPECT_TRUE(factory.dialogs().entries().isEmpty());
}

TEST_F(AutomationTest, DisplayOperationsLeaveTheBufferAlone)
{
    LoopbackServer peer(false);
    const qint64 id = connectedTo(peer);
    winTerm *window = windowOf(id);
    engine().Receive(id, "first ");
    ASSERT_EQ(window->dataViews().txtData()->toPlainText(), "first ");

    engine().DisplayOff(id);
    engine().Receive(id, "second ");
    // With the display off, received text still goes into the buffer but not into the view, so
    // from here on the two differ.
    EXPECT_EQ(engine().LookAhead(id), "first second ");
    EXPECT_EQ(window->dataViews().txtData()->toPlainText(), "first ");
    engine().DisplayAppend(id, "note");
    // Appended text reaches the view even while the display is off, and it never enters the
    // buffer.
    EXPECT_EQ(window->dataViews().txtData()->toPlainText(), "first note");
    engine().DisplayOn(id);
    engine().DisplayClear(id);
    EXPECT_EQ(window->dataViews().txtData()->toPlainText(), "");
    // Clearing the view removes nothing from the buffer: "first " has 6 bytes and "second " has 7,
    // which makes 13.
    EXPECT_EQ(engine().BytesAvailable(id), 13);
    // The refresh fills the view from the buffer, so the text received while the display was off
    // appears and the appended note does not come back.
    window->DoRefresh();
    EXPECT_EQ(window->dataViews().txtData()->toPlainText(), "first second ");

    engine().PauseDisplay(id, true);
    EXPECT_TRUE(window->PauseDisplay());
    engine().PauseDisplay(id, false);
    EXPECT_FALSE(window->PauseDisplay());

    ASSERT_TRUE(engine().SetParameter(id, "ViewerMode", "Hex"));
    engine().DisplayAppend(id, "ignored"); // only the plain view takes appended text
    window->SwitchViewerMode(0);
    EXPECT_EQ(window->dataViews().txtData()->toPlainText(), "first second ");
}

TEST_F(AutomationTest, ReceiveNeedsAnOpenPort)
{
    winTerm *window = openWindow();
    const qint64 id = idOf(window);
    // Without an open port the text is dropped entirely: it is neither buffered nor added to the
    // count of received bytes.
    engine().Receive(id, "lost");
    EXPECT_EQ(engine().BytesAvailable(id), 0);
    EXPECT_EQ(window->core().counters().ByteCountRX, 0u);
}

TEST_F(AutomationTest, SendTextFileHandsAnExistingFileToTheSendPath)
{
    QTemporaryDir dir;
    LoopbackServer peer(false);
    const qint64 id = connectedTo(peer);
    winTerm *window = windowOf(id);
    // Mode 4 reads back as YMODEM. Starting from it shows that the refused calls leave the mode
    // alone and that the accepted one switches it to Raw.
    window->settings().setSettingValue(SettingId::FileXferMode, qint64(4));
    EXPECT_FALSE(engine().SendTextFile(id, dir.filePath("missing.txt")));
    EXPECT_FALSE(engine().SendTextFile(id, dir.path()));
    EXPECT_TRUE(window->fileTransfer().files().isEmpty());
    EXPECT_EQ(engine().GetParameter(id, "FileXferMode"), "YMODEM");

    const QString path = dir.filePath("lines.txt");
    writeFile(path, "line one\nline two\n");
    EXPECT_TRUE(engine().SendTextFile(id, path));
    EXPECT_EQ(window->fileTransfer().files(), QStringList{path});
    EXPECT_EQ(engine().GetParameter(id, "FileXferMode"), "Raw");
    // Each of the two lines has 8 characters and a line feed, so 18 bytes are due. The comparison
    // after it shows that the line feeds arrive unconverted.
    ASSERT_TRUE(peer.waitForBytes(18));
    EXPECT_EQ(peer.received(), "line one\nline two\n");
}

TEST_F(AutomationTest, TransfersRefuseWhatTheyCannotStart)
{
    QTemporaryDir dir;
    winTerm *window = openWindow();
    const qint64 id = idOf(window);
    const QString file = dir.filePath("a.bin");
    writeFile(file, "data");
    // Notes each start of a transfer with its mode. It stays empty through the refused calls,
    // which proves that they stop before the window's handlers and not merely that they answer
    // False.
    QStringList started;
    QObject::connect(window, &winTerm::handlerCalled, &watch,
                     [&](const QString &name, QObject *, int mode) {
                         if (name == "SendFiles" || name == "ReceiveFiles")
                             started << QStringLiteral("%1 %2").arg(name).arg(mode);
                     });
    // Each call breaks one rule: no files, a mode below or above the range (0 and 5 for sending,
    // -1 for receiving), or a folder path that is not absolute. Mode 4 is valid, so the last call
    // fails because of its path alone.
    EXPECT_FALSE(engine().SendFiles(id, {}, 1));
    EXPECT_FALSE(engine().SendFiles(id, {file}, 0));
    EXPECT_FALSE(engine().SendFiles(id, {file}, 5));
    EXPECT_FALSE(engine().ReceiveFiles(id, dir.path(), -1));
    EXPECT_FALSE(engine().ReceiveFiles(id, "relative", 4));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_FALSE(window->core().flags().ScriptIsRunning);

    // A missing path is dropped: False, and the existing file is sent all the same.
    EXPECT_FALSE(engine().SendFiles(id, {file, dir.filePath("missing")}, 4));
    EXPECT_EQ(window->fileTransfer().files(), QStringList{file});
    EXPECT_EQ(engine().GetParameter(id, "FileXferMode"), "YMODEM");
    // The window is not connected: that transfer ends at once, failed, and the next may start at
    // once, its result being in.
    EXPECT_FALSE(window->transfer().FileXferRunning());
    // -1 is the status of a failed transfer. It is there as soon as the call returns, with no pass
    // through the event loop, which is why the next transfer can start right away.
    EXPECT_EQ(engine().FileTransferStatus(id), -1);
    EXPECT_TRUE(engine().ReceiveFiles(id, dir.path(), 2));
    EXPECT_FALSE(window->transfer().FileXferRunning());
    EXPECT_EQ(engine().FileTransferStatus(id), -1);
    EXPECT_TRUE(engine().ReceiveFiles(id, dir.path(), 2));
    EXPECT_EQ(window->fileTransfer().ReceiveFolderitem(), dir.path());
    // Exactly three starts, in call order. The send with the missing path is among them although
    // it answered False, so False does not always mean that nothing was started.
    EXPECT_EQ(started, (QStringList{"SendFiles 4", "ReceiveFiles 2", "ReceiveFiles 2"}));
    // It has failed already, before any later request is handled.
    EXPECT_EQ(engine().FileTransferStatus(id), -1);
}
