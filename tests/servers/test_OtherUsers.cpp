// The servers on the loopback address serve only the user who runs the program: a client of
// another user of the machine (here nobody, through setpriv) is refused without an answer, and
// the refusal is logged; the user's own clients are served as before.
#include "RemoteClient.h"
#include "ServerFixture.h"

#include "servers/BVHTTPServerSocket.h"
#include "servers/Remote_Socket.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList &warnings()
{
    static QStringList list;
    return list;
}

void keepWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        warnings().append(text);
}

// Sends the bytes to the port as user nobody and says what came back: "answered" with the
// bytes, or "closed" when the server ended the connection without a word. Given a third
// argument, it connects from that port of ::1.
const char *clientScript = R"(
import socket, sys
if len(sys.argv) > 3:
    s = socket.socket(socket.AF_INET6, socket.SOCK_STREAM)
    s.settimeout(5)
    s.bind(('::1', int(sys.argv[3])))
    s.connect(('::1', int(sys.argv[1])))
else:
    s = socket.create_connection(('127.0.0.1', int(sys.argv[1])), timeout=5)
try:
    s.sendall(bytes.fromhex(sys.argv[2]))
    data = s.recv(65536)
except (ConnectionResetError, BrokenPipeError):
    data = b''
except socket.timeout:
    print('silent'); sys.exit(0)
print('answered ' + data.hex() if data else 'closed')
)";

// The same, a number of times one after the other: "closed N" when the server ended each of the
// N connections without a word, else what the first other one got.
const char *repeatedClientScript = R"(
import socket, sys
closed = 0
for _ in range(int(sys.argv[3])):
    s = socket.create_connection(('127.0.0.1', int(sys.argv[1])), timeout=5)
    try:
        s.sendall(bytes.fromhex(sys.argv[2]))
        data = s.recv(65536)
    except (ConnectionResetError, BrokenPipeError):
        data = b''
    except socket.timeout:
        print('silent'); sys.exit(0)
    s.close()
    if data:
        print('answered ' + data.hex()); sys.exit(0)
    closed += 1
print('closed %d' % closed)
)";

class OtherUsersTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (::getuid() != 0 || QStandardPaths::findExecutable("setpriv").isEmpty() ||
            !QFileInfo::exists("/usr/bin/python3"))
            GTEST_SKIP() << "another user's client needs root, setpriv and /usr/bin/python3";
        ASSERT_TRUE(startBothServers());
        window = openWindow();
        warnings().clear();
        previous = qInstallMessageHandler(keepWarnings);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previous);
        ServerTest::TearDown();
    }

    // The client runs while the servers of this process go on serving.
    QString asNobody(int port, const QByteArray &bytes, int fromIPv6Port = 0)
    {
        QStringList arguments = {QString::number(port), QString::fromLatin1(bytes.toHex())};
        if (fromIPv6Port)
            arguments << QString::number(fromIPv6Port);
        return runAsNobody(clientScript, arguments);
    }

    // Connections one after the other, each sending the bytes.
    QString asNobodyTimes(int port, const QByteArray &bytes, int times)
    {
        return runAsNobody(
            repeatedClientScript,
            {QString::number(port), QString::fromLatin1(bytes.toHex()), QString::number(times)});
    }

    QString runAsNobody(const char *script, const QStringList &scriptArguments)
    {
        const QStringList arguments = QStringList{"--reuid=nobody",
                                                  "--regid=nogroup",
                                                  "--clear-groups",
                                                  "/usr/bin/python3",
                                                  "-c",
                                                  QString::fromLatin1(script)} +
                                      scriptArguments;
        QProcess client;
        client.start("setpriv", arguments);
        EXPECT_TRUE(QTest::qWaitFor([&] { return client.state() == QProcess::NotRunning; }, 20000));
        return QString::fromUtf8(client.readAllStandardOutput() + client.readAllStandardError())
            .trimmed();
    }

    winTerm *window = nullptr;
    QtMessageHandler previous = nullptr;
};

QStringList refusalsLogged(int port)
{
    QStringList lines;
    for (const QString &line : warnings()) {
        if (line.contains(QStringLiteral("Port %1: refused").arg(port)) &&
            line.contains("user 65534"))
            lines << line;
    }
    return lines;
}

bool refusalLogged(int port)
{
    return !refusalsLogged(port).isEmpty();
}

} // namespace

TEST_F(OtherUsersTest, AnotherUsersRemoteClientIsRefusedWithoutAnAnswer)
{
    // A file only root may write, in a folder only root may enter.
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    const QString target = dir.filePath("owned.BrenvaleSettings");
    const QByteArray save = RemoteClient::frame(1, 22, 0, target.toUtf8());
    const QByteArray version = RemoteClient::frame(2, 30, 0, QByteArray());
    EXPECT_EQ(asNobody(remotePort, save + version), "closed");
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(refusalLogged(remotePort)) << warnings().join('\n').toStdString();
    // The user's own client is served as before.
    RemoteClient own;
    ASSERT_TRUE(own.connectTo(quint16(remotePort)));
    const RemoteClient::Answer answer = own.request(22, 0, target.toUtf8());
    EXPECT_EQ(answer.data, "True");
    EXPECT_TRUE(QFileInfo::exists(target));
}

TEST_F(OtherUsersTest, AnotherUsersHttpClientIsRefusedWithoutAnAnswer)
{
    const QByteArray host = "127.0.0.1:" + QByteArray::number(httpPort);
    const QByteArray post =
        "POST / HTTP/1.1\r\nHost: " + host + "\r\nContent-Length: 21\r\n\r\nWINID=0&CMD=NewWindow";
    EXPECT_EQ(asNobody(httpPort, post), "closed");
    EXPECT_EQ(engine().WindowCount(), 1);
    EXPECT_TRUE(refusalLogged(httpPort)) << warnings().join('\n').toStdString();
    QTcpSocket own;
    own.connectToHost(QStringLiteral("127.0.0.1"), quint16(httpPort));
    ASSERT_TRUE(own.waitForConnected(5000));
    own.write(post);
    QByteArray reply;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            reply += own.readAll();
            return own.state() == QAbstractSocket::UnconnectedState;
        },
        10000));
    reply += own.readAll();
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 200 OK")) << reply.left(100).toStdString();
    EXPECT_EQ(engine().WindowCount(), 2);
}

// On every interface the servers also take IPv6: another user who binds ::1 to the port of the
// user's own IPv4 connection is still told apart, and refused.
TEST_F(OtherUsersTest, AnIPv6ClientOnThePortOfTheUsersIPv4SessionIsRefused)
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHostIPv6, 0))
        GTEST_SKIP() << "this machine has no IPv6 loopback address";
    probe.close();
    app().Pref_ServersAllInterfaces = true;
    app().InitializeRemoteSocket();
    app().InitializeHTTPSocket();
    ASSERT_TRUE(listening(app().remoteSocket()) && listening(app().httpSocket()));

    QTemporaryDir dir;
    const QString target = dir.filePath("owned.BrenvaleSettings");
    struct Case
    {
        const char *server;
        int port;
        QByteArray ownOpening; // the user's session: the server is busy with it meanwhile
        QByteArray othersRequest;
    };
    const QByteArray post = "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(httpPort) +
                            "\r\nContent-Length: 21\r\n\r\nWINID=0&CMD=NewWindow";
    const Case cases[] = {
        {"remote", remotePort, RemoteClient::frame(1, 30, 0, QByteArray()),
         RemoteClient::frame(1, 22, 0, target.toUtf8())},
        {"HTTP", httpPort, "GET / HTTP/1.1\r\n", post},
    };
    for (const Case &c : cases) {
        QTcpSocket own;
        own.connectToHost(QHostAddress::LocalHost, quint16(c.port));
        ASSERT_TRUE(own.waitForConnected(5000)) << c.server;
        own.write(c.ownOpening);
        EXPECT_EQ(asNobody(c.port, c.othersRequest, own.localPort()).toStdString(), "closed")
            << c.server;
        EXPECT_TRUE(refusalLogged(c.port)) << c.server << warnings().join('\n').toStdString();
        own.abort();
    }
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(engine().WindowCount(), 1);
}

// A user who connects over and over does not grow the log a line each time: the first refusal is
// logged, the rest of the minute only counted, and the count is logged when the minute is over or,
// as here, when the server stops first.
TEST_F(OtherUsersTest, RepeatedRefusalsOfOneUserAreLoggedOnceWithTheirCount)
{
    constexpr int times = 40;
    const QByteArray version = RemoteClient::frame(2, 30, 0, QByteArray());
    const QByteArray get =
        "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(httpPort) + "\r\n\r\n";
    struct Case
    {
        const char *server;
        int port;
        QByteArray request;
        std::function<void()> stop;
    };
    const Case cases[] = {
        {"remote", remotePort, version,
         [this] {
             app().Pref_RemoteSocketEnable = false;
             app().InitializeRemoteSocket();
         }},
        {"HTTP", httpPort, get,
         [this] {
             app().Pref_HTTPSocketEnable = false;
             app().InitializeHTTPSocket();
         }},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(asNobodyTimes(c.port, c.request, times), QStringLiteral("closed %1").arg(times))
            << c.server;
        const QStringList first = refusalsLogged(c.port);
        ASSERT_EQ(first.size(), 1) << c.server << first.join('\n').toStdString();
        c.stop();
        const QStringList all = refusalsLogged(c.port);
        ASSERT_EQ(all.size(), 2) << c.server << all.join('\n').toStdString();
        EXPECT_TRUE(all.last().contains(QStringLiteral("%1 more").arg(times - 1)))
            << all.last().toStdString();
    }
}
