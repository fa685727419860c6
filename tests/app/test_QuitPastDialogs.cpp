// SIGTERM ends the real program whatever dialog is up or about to open: the dialogs are really
// shown here (offscreen or on a private X display), as for a user, and nobody answers them.
#include "FreePort.h"
#include "LoopbackServer.h"
#include "PrivateSessionBus.h"
#include "ProgramRun.h"
#include "TestFiles.h"
#include "XvfbDisplay.h"

#include <QDBusInterface>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <functional>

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

// How long SIGTERM may take to end the program here: far more than it needs, on a busy machine
// too, and less than the keyring's own time-out; a program that waits in a dialog never ends.
constexpr int endMs = 5000;

} // namespace

// The remote-control warning ("Conn. closed remotely") is posted as the client leaves; a SIGTERM
// right behind it meets it opening, already open, or while the quit waits for the keyring.
// Either way the warning goes to the log, and the keyring holds the quit only briefly.
TEST(QuitPastDialogs, SigtermRightAfterARemoteClientLeavesEndsTheProgram)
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
    run.sendSignal(SIGTERM);
    ASSERT_TRUE(run.waitForEnd(endMs)) << "the program waits in a dialog or for the keyring";
    EXPECT_EQ(run.exitCode(), 0);
    expectQuitWritten(config);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return run.errors().contains("Remote Control Socket Error. 102: Conn. closed"); },
        5000))
        << run.errors().toStdString();
}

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

class SigtermWithADialogUp : public ::testing::TestWithParam<OpenDialog>
{
};

} // namespace

// The dialog is really up, nobody answers it, and SIGTERM ends the program as it does without one.
TEST_P(SigtermWithADialogUp, EndsTheProgramAsWithoutIt)
{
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
    ASSERT_TRUE(GetParam().open(display, window, port));
    ASSERT_FALSE(display.waitForWindow(GetParam().titlePattern).isEmpty());

    run.sendSignal(SIGTERM);
    ASSERT_TRUE(run.waitForEnd(endMs)) << "the program waits in its dialog";
    EXPECT_EQ(run.exitCode(), 0);
    expectQuitWritten(config);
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

INSTANTIATE_TEST_SUITE_P(QuitPastDialogs, SigtermWithADialogUp, ::testing::ValuesIn(openDialogs),
                         [](const ::testing::TestParamInfo<OpenDialog> &info) {
                             return std::string(info.param.name);
                         });

// File > Quit asks about the open connection; a SIGTERM while the question is up still quits,
// without asking further.
TEST(QuitPastDialogs, SigtermWhileQuitAsksAboutTheOpenConnectionEndsTheProgram)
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

    run.sendSignal(SIGTERM);
    ASSERT_TRUE(run.waitForEnd(endMs)) << "the program waits in its question";
    EXPECT_EQ(run.exitCode(), 0);
    expectQuitWritten(config);
    EXPECT_EQ(TestFiles::read(config + "/Brenvale/LastSession.ini"),
              "Live.BrenvaleSettings\t" + QFileInfo(settings).absoluteFilePath());
}
