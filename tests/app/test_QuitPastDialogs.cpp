// SIGTERM, SIGHUP (the terminal that started the program closed) and SIGINT (Ctrl+C in it) end
// the real program as Quit does, whatever dialog is up or about to open and whatever it is busy
// with: the dialogs are really shown here (offscreen or on a private X display), as for a user,
// and nobody answers them.
#include "FileBytes.h"
#include "FreePort.h"
#include "LoopbackServer.h"
#include "LrzszProcess.h"
#include "PrivateSessionBus.h"
#include "ProgramRun.h"
#include "PtyPair.h"
#include "TestFiles.h"
#include "XvfbDisplay.h"

#include <QDBusInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <tuple>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

QByteArray entry(const char *key, const QByteArray &value)
{
    return "<key>" + QByteArray(key) + "</key><string>" + value + "</string>";
}

// A configuration home whose preferences restore the last session and run the remote-control
// server on the port; new windows take the null device.
QString configWithRemoteServer(const QTemporaryDir &dir, int remotePort)
{
    const QString config = dir.filePath("config");
    TestFiles::write(config + "/Brenvale/Brenvale_Prefs.plist",
                     entry("Pref_RestoreLastSession", "True") +
                         entry("Pref_RemoteSocketEnable", "True") +
                         entry("Pref_RemoteSocketPort", QByteArray::number(remotePort)));
    TestFiles::write(config + "/Brenvale/default.BrenvaleSettings", "Port = NULL\n");
    return config;
}

// One controlling program: connects, asks the version (opcode 30), reads the whole answer and
// leaves. False when the server did not take it.
bool askVersionAndLeave(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!socket.waitForConnected(2000))
        return false;
    socket.write(QByteArray("\x1f\x00\x00\x01\x1e\x00", 6));
    QByteArray answer;
    const QDeadlineTimer deadline(10000);
    const auto complete = [&] {
        return answer.size() >= 6 &&
               answer.size() >= 6 + (uchar(answer.at(1)) | uchar(answer.at(2)) << 8);
    };
    while (!complete() && !deadline.hasExpired() &&
           socket.state() == QAbstractSocket::ConnectedState) {
        socket.waitForReadyRead(100);
        answer += socket.readAll();
    }
    socket.close();
    return complete() && answer.mid(6).startsWith("2.4.0");
}

// The program on that configuration, its dialogs really shown; one serial device in its list, so
// that no warning about a machine without ports comes up at start.
void prepare(ProgramRun &run)
{
    run.showDialogs();
    run.setEnvironment("BRENVALE_TEST_SERIAL_DEVICES", "ttyBrenvaleTest0");
}

// A desktop keyring (KWallet's service) on the bus, which answers at once until told to stop
// answering: then each call waits for a minute.
const QString wallet = QStringLiteral("org.kde.kwalletd5");
const QString walletPath = QStringLiteral("/modules/kwalletd5");

bool setWalletAnswer(PrivateSessionBus &bus, const QString &code)
{
    QDBusInterface mock(wallet, walletPath, QStringLiteral("org.freedesktop.DBus.Mock"),
                        bus.connection());
    const QDBusMessage reply =
        mock.call(QStringLiteral("AddMethod"), QStringLiteral("org.kde.KWallet"),
                  QStringLiteral("networkWallet"), QString(), QStringLiteral("s"), code);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool startWallet(PrivateSessionBus &bus)
{
    return bus.startObject(wallet, walletPath, QStringLiteral("org.kde.KWallet")) &&
           setWalletAnswer(bus, QStringLiteral("ret = 'kdewallet'"));
}

bool walletStopsAnswering(PrivateSessionBus &bus)
{
    return setWalletAnswer(bus, QStringLiteral("import time\ntime.sleep(60)\nret = ''"));
}

// The quit's own work was done: the preferences and the last session are written.
void expectQuitWritten(const QString &config)
{
    EXPECT_TRUE(
        TestFiles::read(config + "/Brenvale/Brenvale_Prefs.plist").contains("<key>Version</key>"));
    EXPECT_TRUE(QFileInfo::exists(config + "/Brenvale/LastSession.ini"));
}

// How long a signal may take to end the program here: far more than it needs, on a busy machine
// too, and less than the keyring's own time-out; a program that waits in a dialog never ends.
constexpr int endMs = 5000;

struct QuitSignal
{
    int number;
    const char *name;
};

void PrintTo(const QuitSignal &signal, std::ostream *out)
{
    *out << signal.name;
}

const QuitSignal quitSignals[] = {{SIGTERM, "Sigterm"}, {SIGHUP, "Sighup"}, {SIGINT, "Sigint"}};

std::string signalName(const ::testing::TestParamInfo<QuitSignal> &info)
{
    return info.param.name;
}

// The signal ends the program as Quit does: soon, with status 0, its work written.
void expectEndsAsQuit(ProgramRun &run, const QString &config, const QuitSignal &signal)
{
    run.sendSignal(signal.number);
    ASSERT_TRUE(run.waitForEnd(endMs)) << "the program waits in a dialog or for the keyring";
    EXPECT_EQ(run.exitCode(), 0);
    expectQuitWritten(config);
}

class SignalRightAfterARemoteClientLeaves : public ::testing::TestWithParam<QuitSignal>
{
};

} // namespace

// The remote-control warning ("Conn. closed remotely") is posted as the client leaves; a signal
// right behind it meets it opening, already open, or while the quit waits for the keyring.
// Either way the warning goes to the log, and the keyring holds the quit only briefly.
TEST_P(SignalRightAfterARemoteClientLeaves, EndsTheProgram)
{
    ASSERT_TRUE(QFileInfo::exists(ProgramRun::programPath()));
    QTemporaryDir dir;
    const int port = freePort();
    const QString config = configWithRemoteServer(dir, port);
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isUp());
    ASSERT_TRUE(startWallet(bus));
    ProgramRun run(config);
    prepare(run);
    run.collectErrors();
    run.setEnvironment("DBUS_SESSION_BUS_ADDRESS", bus.address());
    ASSERT_TRUE(run.start({}));
    // Started (the keyring read at start is behind it): then the keyring stops answering.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return bus.scriptingEvent("wcnt", "[]") == QStringLiteral("(<int64 1>,)"); }, 30000))
        << run.errors().toStdString();
    ASSERT_TRUE(walletStopsAnswering(bus));

    ASSERT_TRUE(askVersionAndLeave(port));
    ASSERT_NO_FATAL_FAILURE(expectEndsAsQuit(run, config, GetParam()));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return run.errors().contains("Remote Control Socket Error. 102: Conn. closed"); },
        5000))
        << run.errors().toStdString();
}

INSTANTIATE_TEST_SUITE_P(QuitPastDialogs, SignalRightAfterARemoteClientLeaves,
                         ::testing::ValuesIn(quitSignals), signalName);

namespace {

struct OpenDialog
{
    const char *name;
    // Brings the dialog up in the program's window; the remote port is the program's.
    std::function<bool(const XvfbDisplay &display, const QString &window, int remotePort)> open;
    const char *titlePattern;
};

void PrintTo(const OpenDialog &dialog, std::ostream *out)
{
    *out << dialog.name;
}

class SignalWithADialogUp : public ::testing::TestWithParam<std::tuple<OpenDialog, QuitSignal>>
{
};

} // namespace

// The dialog is really up, nobody answers it, and the signal ends the program as it does without
// one.
TEST_P(SignalWithADialogUp, EndsTheProgramAsWithoutIt)
{
    const auto &[dialog, signal] = GetParam();
    ASSERT_TRUE(QFileInfo::exists(ProgramRun::programPath()));
    XvfbDisplay display;
    ASSERT_TRUE(display.isUp());
    QTemporaryDir dir;
    const int port = freePort();
    const QString config = configWithRemoteServer(dir, port);
    ProgramRun run(config);
    prepare(run);
    run.useDisplay(display.name());
    ASSERT_TRUE(run.start({}));
    const QString window = display.waitForWindow("^Untitled_0$");
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(dialog.open(display, window, port));
    ASSERT_FALSE(display.waitForWindow(dialog.titlePattern).isEmpty());

    expectEndsAsQuit(run, config, signal);
}

namespace {

// Once the server is up, one client that leaves: the warning comes up.
bool leaveTheRemoteWarning(const XvfbDisplay &, const QString &, int remotePort)
{
    const QDeadlineTimer deadline(30000);
    while (!askVersionAndLeave(remotePort)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

bool chooseConnectionOptions(const XvfbDisplay &display, const QString &window, int)
{
    return display.keys(window, {"ctrl+shift+i"});
}

bool chooseOpen(const XvfbDisplay &display, const QString &window, int)
{
    return display.keys(window, {"ctrl+shift+o"});
}

const OpenDialog openDialogs[] = {
    {"RemoteWarning", leaveTheRemoteWarning, "^Brenvale - Warning$"},
    {"ConnectionOptions", chooseConnectionOptions, "^Connection Options"},
    {"FileChooser", chooseOpen, "^Open Connection Options$"},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(
    QuitPastDialogs, SignalWithADialogUp,
    ::testing::Combine(::testing::ValuesIn(openDialogs), ::testing::ValuesIn(quitSignals)),
    [](const ::testing::TestParamInfo<std::tuple<OpenDialog, QuitSignal>> &info) {
        return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

namespace {

class SignalWhileQuitAsks : public ::testing::TestWithParam<QuitSignal>
{
};

} // namespace

// File > Quit asks about the open connection; the signal while the question is up still quits,
// without asking further.
TEST_P(SignalWhileQuitAsks, AboutTheOpenConnectionEndsTheProgram)
{
    ASSERT_TRUE(QFileInfo::exists(ProgramRun::programPath()));
    XvfbDisplay display;
    ASSERT_TRUE(display.isUp());
    QTemporaryDir dir;
    const QString config = configWithRemoteServer(dir, freePort());
    LoopbackServer server(false);
    const QString settings = dir.filePath("Live.BrenvaleSettings");
    TestFiles::write(settings, QStringLiteral("Port = TCP:127.0.0.1:%1\nAutoConnect = true\n")
                                   .arg(server.port())
                                   .toUtf8());
    ProgramRun run(config);
    prepare(run);
    run.useDisplay(display.name());
    ASSERT_TRUE(run.start({settings}));
    const QString window = display.waitForWindow("^Live\\.BrenvaleSettings$");
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(server.waitForClient(30000));
    ASSERT_TRUE(display.keys(window, {"ctrl+shift+q"}));
    ASSERT_FALSE(display.waitForWindow("^Connection open").isEmpty());

    ASSERT_NO_FATAL_FAILURE(expectEndsAsQuit(run, config, GetParam()));
    EXPECT_EQ(TestFiles::read(config + "/Brenvale/LastSession.ini"),
              "Live.BrenvaleSettings\t" + QFileInfo(settings).absoluteFilePath());
}

INSTANTIATE_TEST_SUITE_P(QuitPastDialogs, SignalWhileQuitAsks, ::testing::ValuesIn(quitSignals),
                         signalName);

namespace {

// A peer on 127.0.0.1 that floods its first client with numbered lines, as fast as the client
// takes them, on a thread of its own (the test's waits do not hold it up) until the client leaves.
class FloodPeer
{
public:
    static constexpr int lineLength = 10;

    FloodPeer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        auto *name = reinterpret_cast<sockaddr *>(&address);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, name, length) != 0 ||
            ::listen(m_listener, 1) != 0 || ::getsockname(m_listener, name, &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { run(); });
    }

    ~FloodPeer()
    {
        m_stop = true;
        // Ends a wait in accept or in a send to a client that reads no more.
        ::shutdown(m_listener, SHUT_RDWR);
        if (const int client = m_client.load(); client >= 0)
            ::shutdown(client, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        if (m_client >= 0)
            ::close(m_client);
        ::close(m_listener);
    }

    quint16 port() const { return m_port; }

    // The first size bytes of the flood.
    static QByteArray lines(qsizetype size)
    {
        QByteArray text = block(0, int(size / lineLength) + 1);
        text.truncate(size);
        return text;
    }

private:
    // Lines first to first + count - 1: each its number in nine digits and a line feed.
    static QByteArray block(int first, int count)
    {
        QByteArray text;
        text.reserve(qsizetype(count) * lineLength);
        for (int line = first; line < first + count; ++line)
            text += QByteArray::number(line).rightJustified(lineLength - 1, '0') + '\n';
        return text;
    }

    void run()
    {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        m_client = client;
        constexpr int linesPerSend = 10000;
        for (int first = 0; !m_stop && sendAll(client, block(first, linesPerSend));)
            first += linesPerSend;
    }

    static bool sendAll(int fd, const QByteArray &bytes)
    {
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t n =
                ::send(fd, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<int> m_client{-1}; // closed only once the thread has ended
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

bool waitForFileSize(const QString &path, qint64 size, int timeoutMs)
{
    return QTest::qWaitFor([&] { return QFileInfo(path).size() >= size; }, timeoutMs);
}

bool openConnectionOptions(const XvfbDisplay &display, const QString &window)
{
    return chooseConnectionOptions(display, window, 0) &&
           !display.waitForWindow("^Connection Options").isEmpty();
}

class SignalWhileCapturingAFlood : public ::testing::TestWithParam<QuitSignal>
{
};

} // namespace

// A capture of a peer's flood, with the connection options up: the signal ends the program as
// Quit does, and the capture holds what came, in order, to its last byte.
TEST_P(SignalWhileCapturingAFlood, EndsTheProgramWithTheCaptureWhole)
{
    ASSERT_TRUE(QFileInfo::exists(ProgramRun::programPath()));
    XvfbDisplay display;
    ASSERT_TRUE(display.isUp());
    FloodPeer peer;
    ASSERT_NE(peer.port(), 0);
    QTemporaryDir dir;
    const QString config = configWithRemoteServer(dir, freePort());
    const QString settings = dir.filePath("Flood.BrenvaleSettings");
    TestFiles::write(settings, QStringLiteral("Port = TCP:127.0.0.1:%1\nAutoConnect = True\n"
                                              "ViewerMode = Hex\nCaptureFormat = Raw\n"
                                              "CapturePath = %2\nCaptureAutoAppend = True\n"
                                              "CaptureAutostart = True\n"
                                              "CaptureAutoFilename = flood.txt\n")
                                   .arg(peer.port())
                                   .arg(dir.path())
                                   .toUtf8());
    ProgramRun run(config);
    prepare(run);
    run.useDisplay(display.name());
    ASSERT_TRUE(run.start({settings}));
    const QString window = display.waitForWindow("^Flood\\.BrenvaleSettings$");
    ASSERT_FALSE(window.isEmpty());
    const QString capture = dir.filePath("flood.txt");
    ASSERT_TRUE(waitForFileSize(capture, 256 * 1024, 60000)) << QFileInfo(capture).size();
    ASSERT_TRUE(openConnectionOptions(display, window));

    const qint64 before = QFileInfo(capture).size();
    ASSERT_NO_FATAL_FAILURE(expectEndsAsQuit(run, config, GetParam()));
    const QByteArray captured = FileBytes::read(capture);
    EXPECT_GE(captured.size(), before);
    EXPECT_TRUE(captured == FloodPeer::lines(captured.size()))
        << "the capture is no prefix of the flood, " << captured.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(QuitPastDialogs, SignalWhileCapturingAFlood,
                         ::testing::ValuesIn(quitSignals), signalName);

namespace {

QStringList temporaryFiles(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files).filter(QStringLiteral("ymodem_temp_"));
}

class SignalDuringAYmodemReceive : public ::testing::TestWithParam<QuitSignal>
{
};

} // namespace

// A YMODEM receive from sb under way, its progress dialog up: the signal ends the program as Quit
// does, and the file being received leaves no temporary file behind.
TEST_P(SignalDuringAYmodemReceive, EndsTheProgramWithoutATemporaryFile)
{
    ASSERT_TRUE(QFileInfo::exists(ProgramRun::programPath()));
    XvfbDisplay display;
    ASSERT_TRUE(display.isUp());
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isUp());
    PtyPair pty;
    ASSERT_TRUE(pty.isValid());
    QTemporaryDir dir;
    const QString config = configWithRemoteServer(dir, freePort());
    TestFiles::write(config + "/Brenvale/ports.ini", pty.slavePath().toUtf8() + "\n");
    const QString settings = dir.filePath("Receive.BrenvaleSettings");
    TestFiles::write(settings, "Port = " + pty.slavePath().toUtf8() +
                                   "\nAutoConnect = True\nFileXferMode = YMODEM\n");
    const QString source = dir.filePath("source");
    const QString target = dir.filePath("target");
    QDir().mkpath(source);
    QDir().mkpath(target);
    ASSERT_FALSE(FileBytes::write(source + "/big.bin", FileBytes::random(64 << 20, 7)).isEmpty());
    ProgramRun run(config);
    prepare(run);
    run.useDisplay(display.name());
    run.setEnvironment("DBUS_SESSION_BUS_ADDRESS", bus.address());
    ASSERT_TRUE(run.start({settings}));
    const QString window = display.waitForWindow("^Receive\\.BrenvaleSettings$");
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.holdsOpen(pty.slavePath()); }, 20000));
    LrzszProcess sb;
    ASSERT_TRUE(sb.startOnFd("sb", {"-k", "-b", "-q", "big.bin"}, source, pty.masterFd()));
    ASSERT_EQ(bus.scriptingEvent("flrx", QStringLiteral("[<0>, <'%1'>, <4>]").arg(target)),
              "(<true>,)");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList files = temporaryFiles(target);
            return !files.isEmpty() && QFileInfo(target + "/" + files.first()).size() >= 65536;
        },
        30000))
        << sb.errors().toStdString();
    // The window's progress dialog is up, modal to it.
    ASSERT_FALSE(display.waitForWindow("^File Transfer Progress").isEmpty());
    ASSERT_FALSE(temporaryFiles(target).isEmpty()) << "the receive ended before the signal";

    ASSERT_NO_FATAL_FAILURE(expectEndsAsQuit(run, config, GetParam()));
    EXPECT_EQ(temporaryFiles(target), QStringList());
}

INSTANTIATE_TEST_SUITE_P(QuitPastDialogs, SignalDuringAYmodemReceive,
                         ::testing::ValuesIn(quitSignals), signalName);
