// The HTTP command server in the application, spoken to over raw sockets and with curl.
#include "ServerFixture.h"

#include "core/TerminalCore.h"
#include "servers/BVHTTPServerSocket.h"
#include "terminal/window/winTerm.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

struct Reply
{
    int status = 0;
    QByteArray head;
    QByteArray body;
    bool closed = false;

    QByteArray header(const QByteArray &name) const
    {
        for (const QByteArray &line : head.split('\n')) {
            if (line.toLower().startsWith(name.toLower() + ':'))
                return line.mid(name.size() + 1).trimmed();
        }
        return QByteArray();
    }
    // The text of the result page, as the browser shows it.
    QString response() const
    {
        const QString page = QString::fromUtf8(body);
        const qsizetype start = page.indexOf("<pre id=\"response\">");
        const qsizetype end = page.indexOf("</pre>", start);
        if (start < 0 || end < 0)
            return QStringLiteral("(no result page)");
        return page.mid(start + 19, end - start - 19)
            .replace("&lt;", "<")
            .replace("&gt;", ">")
            .replace("&quot;", "\"")
            .replace("&amp;", "&");
    }
};

class HttpServerTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        port = freePort();
        app().Pref_HTTPSocketEnable = true;
        app().Pref_HTTPSocketPort = port;
        app().InitializeHTTPSocket();
        ASSERT_TRUE(listening(app().httpSocket()));
        window = openWindow();
    }

    QByteArray host() const { return "127.0.0.1:" + QByteArray::number(port); }

    // Sends the request in pieces (pausing between them) and reads until the server closes.
    Reply exchange(const QList<QByteArray> &pieces, int pauseMs = 0)
    {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        EXPECT_TRUE(socket.waitForConnected(5000));
        QByteArray received;
        for (const QByteArray &piece : pieces) {
            socket.write(piece);
            socket.flush();
            if (pauseMs > 0)
                QTest::qWait(pauseMs);
        }
        Reply reply;
        reply.closed = QTest::qWaitFor(
            [&] {
                received += socket.readAll();
                return socket.state() == QAbstractSocket::UnconnectedState;
            },
            5000);
        received += socket.readAll();
        const qsizetype end = received.indexOf("\r\n\r\n");
        reply.head = received.left(end);
        reply.body = received.mid(end + 4);
        reply.status = received.mid(9, 3).toInt();
        return reply;
    }
    Reply post(const QByteArray &body, const QByteArray &extra = QByteArray())
    {
        return exchange({"POST / HTTP/1.1\r\nHost: " + host() +
                         "\r\nContent-Type: application/x-www-form-urlencoded\r\n" + extra +
                         "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body});
    }
    QString command(const QByteArray &body) { return post(body).response(); }

    int port = 0;
    winTerm *window = nullptr;
};

} // namespace

TEST_F(HttpServerTest, AnyGetAnswersTheFormAndClosesTheConnection)
{
    for (const QByteArray &request : {QByteArray("GET / HTTP/1.1\r\nHost: ") + host() + "\r\n\r\n",
                                      QByteArray("GET /favicon.ico HTTP/1.1\r\n\r\n"),
                                      QByteArray("get /x?y=1 HTTP/1.0\r\n\r\n")}) {
        const Reply reply = exchange({request});
        EXPECT_EQ(reply.status, 200) << request.toStdString();
        EXPECT_EQ(reply.header("Content-Length").toInt(), reply.body.size());
        EXPECT_TRUE(reply.body.contains("<form method=\"post\""));
        EXPECT_TRUE(reply.body.contains("2.4.0"));
        // The address the page names is the one it is served on.
        EXPECT_TRUE(reply.body.contains(" @ 127.0.0.1:" + QByteArray::number(port)));
        EXPECT_TRUE(reply.closed);
    }
}

TEST_F(HttpServerTest, PostedCommandsRunAndAnswerTheirResult)
{
    LoopbackServer peer(false);
    window->core().settings().connection.PortName =
        QStringLiteral("TCP:127.0.0.1:%1").arg(peer.port());
    const QString incorrect = "*#*#*#Incorrect number of arguments for command ";
    struct Case
    {
        QByteArray body;
        QString response;
    };
    const Case cases[] = {
        {"WINID=0&CMD=BrenvaleVersion", "2.4.0.3.0.1425"},
        {"WINID=0&CMD=connect", "True"},
        {"WINID=0&CMD=%20NewWindow", "*#*#*#Invalid Command:  NewWindow"},
        {"WINID=0&CMD=", "*#*#*#Invalid Command: "},
        {"WINID=0&CMD=LastSerialError", "*#*#*#Invalid Command: LastSerialError"},
        {"WINID=0&CMD=LastErrorCode", "0"},
        {"WINID=0&CMD=SetParameter&DATA=BaudRate", incorrect + "SetParameter"},
        {"WINID=0&CMD=SetParameter&DATA=BaudRate+19200+third", "True"},
        {"WINID=0&CMD=GetParameter&DATA=baudrate", "19200"},
        {"WINID=0&CMD=sendfiles&DATA=%2Ftmp%2Fa+5", incorrect + "sendfiles"},
        {"WINID=0&CMD=SendFiles&DATA=%2Ftmp%2Fa+x", incorrect + "SendFiles"},
        {"WINID=0&CMD=ReceiveFiles&DATA=%2Ftmp+0", incorrect + "ReceiveFiles"},
        {"WINID=0&CMD=Write&DATA=%22two+words%22+third", ""},
        {"WINID=0&CMD=Write&DATA=a++b", ""},
        {"WINID=0&CMD=Write&DATA=%22open+quote", ""},
        // A hex write answers nothing and sends whatever the pairing makes of its text.
        {"WINID=0&CMD=WriteHex&DATA=41+42+0D", ""},
        {"WINID=0&CMD=WriteHex&DATA=4+Z", ""},
        // A value the setting cannot take is refused as a setting that does not exist is.
        {"WINID=0&CMD=SetParameter&DATA=LocalEcho+banana", "False"},
        {"WINID=0&CMD=SetParameter&DATA=NoSuchKey+1", "False"},
        {"WINID=0&CMD=Read&DATA=abc", ""},
        {"WINID=-1&CMD=Connect", "False"},
        {"WINID=-1&CMD=Write&DATA=lost", ""},
        {"WINID=x&CMD=GetCurrentSerialPort", "-1"},
        {"WINID=99&CMD=GetCurrentSerialPort", "-1"},
        {"WINID=0&CMD=IndexOfWindowID", "0"},
        {"WINID=9&CMD=IndexOfWindowID", "-1"},
        {"WINID=0&CMD=WindowName", "Untitled_0"},
        {"WINID=0&CMD=ReadHex", ""},
        {"WINID=0&CMD=SetDTR&DATA=true", ""},
        {"WINID=0&CMD=Receive&DATA=%3Cscript%3Ealert(1)%3C%2Fscript%3E+%C3%A9", ""},
        {"WINID=0&CMD=LookAhead", "<script>alert(1)</script> é"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(command(c.body), c.response) << c.body.toStdString();
    const QByteArray sent = "two words thirda  bopen quoteAB\r\x04";
    ASSERT_TRUE(peer.waitForBytes(sent.size()));
    QTest::qWait(50);
    EXPECT_EQ(peer.received(), sent);

    // Markup in a result shows as text; the length counts the bytes of the page.
    const Reply reply = post("WINID=0&CMD=LookAhead");
    EXPECT_FALSE(reply.body.contains("<script>"));
    EXPECT_TRUE(reply.body.contains("&lt;script&gt;"));
    EXPECT_EQ(reply.header("Content-Length").toInt(), reply.body.size());
    EXPECT_GT(reply.body.size(), QString::fromUtf8(reply.body).size());
}

TEST_F(HttpServerTest, InvalidPostsGetTheErrorPage)
{
    for (const QByteArray &body :
         {QByteArray("CMD=Write&WINID=0"), QByteArray("DATA=1"), QByteArray("WINID=0&CMD=a=b")}) {
        const Reply reply = post(body);
        EXPECT_EQ(reply.status, 200);
        EXPECT_TRUE(reply.body.contains("Invalid data received")) << body.toStdString();
    }
    // The fields come from the body only: a WINID in the request line is not taken.
    const QByteArray body = "CMD=NewWindow";
    const Reply reply = exchange({"POST /?WINID=0& HTTP/1.1\r\nContent-Length: 13\r\n\r\n" + body});
    EXPECT_TRUE(reply.body.contains("Invalid data received"));
    EXPECT_EQ(engine().WindowCount(), 1);
}

TEST_F(HttpServerTest, RequestsAreReadWholeAcrossWrites)
{
    const QByteArray body = "WINID=0&CMD=BrenvaleVersion";
    const QByteArray head = "POST / HTTP/1.1\r\nHost: " + host() +
                            "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    EXPECT_EQ(exchange({head, body}, 100).response(), "2.4.0.3.0.1425");
    EXPECT_EQ(exchange({head + body.left(5), body.mid(5)}, 100).response(), "2.4.0.3.0.1425");

    // Expect: 100-continue is answered before the body is sent.
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write("POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n");
    QByteArray received;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        received += socket.readAll();
        return received.contains("\r\n\r\n");
    }));
    EXPECT_EQ(received, "HTTP/1.1 100 Continue\r\n\r\n");
    socket.write(body);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        received += socket.readAll();
        return received.contains("2.4.0.3.0.1425");
    }));
}

TEST_F(HttpServerTest, OtherMethodsOversizedAndSilentRequestsAreClosed)
{
    struct Case
    {
        QByteArray request;
        int status;
    };
    const Case cases[] = {
        {"HEAD / HTTP/1.1\r\n\r\n", 405},
        {"PUT / HTTP/1.1\r\nContent-Length: 2\r\n\r\nab", 405},
        {"POST / HTTP/1.1\r\nContent-Length: 2000000\r\n\r\n", 413},
        {"GARBAGE\r\n\r\n", 400},
    };
    for (const Case &c : cases) {
        const Reply reply = exchange({c.request});
        EXPECT_EQ(reply.status, c.status) << c.request.toStdString();
        EXPECT_TRUE(reply.closed);
    }
    app().httpSocket()->setRequestTimeout(300);
    QElapsedTimer clock;
    clock.start();
    const Reply silent = exchange({"GET / HTTP/1.1\r\n"});
    EXPECT_EQ(silent.status, 408);
    EXPECT_TRUE(silent.closed);
    EXPECT_GE(clock.elapsed(), 250);
}

TEST_F(HttpServerTest, PostsFromAnotherSiteAreRefused)
{
    const QByteArray body = "WINID=0&CMD=NewWindow";
    struct Case
    {
        QByteArray headers;
        int status;
    };
    const QByteArray self = "http://" + host();
    const Case cases[] = {
        {"Origin: http://evil.example\r\n", 403},
        {"Origin: null\r\n", 403},
        {"Origin: http://127.0.0.1:1\r\n", 403},
        {"Referer: http://evil.example/form\r\n", 403},
        {"Origin: " + self + "\r\n", 200},
        {"Referer: " + self + "/\r\n", 200},
        {"Origin: http://localhost:" + QByteArray::number(port) + "\r\n", 200},
    };
    for (const Case &c : cases)
        EXPECT_EQ(post(body, c.headers).status, c.status) << c.headers.toStdString();
    EXPECT_EQ(engine().WindowCount(), 4); // only the three served posts opened windows
    // A name that only points here (a rebinding site) is no name of this server.
    const Reply rebound =
        exchange({"GET / HTTP/1.1\r\nHost: evil.example:" + QByteArray::number(port) + "\r\n\r\n"});
    EXPECT_EQ(rebound.status, 403);
}

TEST_F(HttpServerTest, CurlGetsTheFormAndPostsWithAndWithoutExpectContinue)
{
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    const auto curl = [](const QStringList &arguments) {
        QProcess process;
        process.start(QStringLiteral("curl"), QStringList{"-s", "--max-time", "60"} + arguments);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 90000));
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    EXPECT_TRUE(curl({url}).contains("name=\"CMD\""));
    EXPECT_TRUE(curl({"--data", "WINID=0&CMD=BrenvaleVersion", url}).contains("2.4.0.3.0.1425"));
    // Told to wait far longer for the 100 than it may take in all, curl gets an answer only
    // from a server that sends the 100: however slow a busy machine is, nothing else does.
    EXPECT_TRUE(curl({"--expect100-timeout", "600", "-H", "Expect: 100-continue", "--data",
                      "WINID=0&CMD=WindowCount", url})
                    .contains(">1<"));
}

TEST_F(HttpServerTest, PreferencesStartStopAndMoveTheServer)
{
    const int moved = freePort();
    app().Pref_HTTPSocketPort = moved;
    app().InitializeHTTPSocket();
    EXPECT_EQ(app().httpSocket()->Port(), moved);
    QTcpSocket old;
    old.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    EXPECT_FALSE(old.waitForConnected(1000)); // the old port is given up
    port = moved;
    EXPECT_EQ(exchange({"GET / HTTP/1.0\r\n\r\n"}).status, 200);
    app().Pref_HTTPSocketEnable = false;
    app().InitializeHTTPSocket();
    EXPECT_FALSE(listening(app().httpSocket()));

    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    app().Pref_HTTPSocketEnable = true;
    app().Pref_HTTPSocketPort = holder.serverPort();
    app().InitializeHTTPSocket();
    QTest::qWait(50);
    const QList<QJsonObject> dialogs = factory.dialogs().entries();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs.first().value("message").toString(), "HTTP Server Error.");
    EXPECT_EQ(dialogs.first().value("explanation").toString(),
              QStringLiteral("105: Port already in use\nSomeone else is already using port %1.")
                  .arg(holder.serverPort()));
    EXPECT_EQ(dialogs.first().value("buttons").toVariant().toStringList(),
              (QStringList{"OK", "Reconnect"}));
}

// Where a body ends is not guessed: two lengths that disagree are refused, and nothing runs.
TEST_F(HttpServerTest, TwoDifferentContentLengthsAreRefused)
{
    const QByteArray body = "WINID=0&CMD=NewWindow";
    const QByteArray length = "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    const QByteArray head = "POST / HTTP/1.1\r\nHost: " + host() + "\r\n";
    for (const QByteArray &lengths :
         {"Content-Length: 0\r\n" + length, length + "Content-Length: 0\r\n",
          length + "content-length: 99\r\n"}) {
        const Reply reply = exchange({head + lengths + "\r\n" + body});
        EXPECT_EQ(reply.status, 400) << lengths.toStdString();
        EXPECT_TRUE(reply.closed);
    }
    EXPECT_EQ(engine().WindowCount(), 1);
    // The same length twice says nothing new.
    EXPECT_EQ(exchange({head + length + length + "\r\n" + body}).status, 200);
    EXPECT_EQ(engine().WindowCount(), 2);
}

namespace {

// A client that sends one byte of a request that never ends, again and again.
class DripClient
{
public:
    DripClient(int port, int everyMs)
    {
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        socket.waitForConnected(5000);
        socket.write("GET / HTTP/1.1\r\nX-Drip: ");
        // The answer is taken as it comes: the socket is closed right after it.
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket,
                         [this] { received += socket.readAll(); });
        QObject::connect(&timer, &QTimer::timeout, &socket, [this] {
            if (socket.state() == QAbstractSocket::ConnectedState)
                socket.write("a");
        });
        timer.start(everyMs);
    }
    bool closed() const { return socket.state() == QAbstractSocket::UnconnectedState; }
    int status() const { return received.mid(9, 3).toInt(); }

    QTcpSocket socket;
    QTimer timer;
    QByteArray received;
};

} // namespace

// The time for a whole request runs from the connection: a client that keeps sending a byte
// now and then is answered 408 when it is up, however often it sends.
TEST_F(HttpServerTest, ARequestNotCompleteInTimeIsAnswered408HoweverOftenItSends)
{
    app().httpSocket()->setRequestTimeout(1000);
    QElapsedTimer clock;
    clock.start();
    DripClient drip(port, 50);
    EXPECT_TRUE(QTest::qWaitFor([&] { return drip.closed(); }, 5000));
    EXPECT_EQ(drip.status(), 408);
    EXPECT_GE(clock.elapsed(), 900);
}

// Slow and silent clients that came first keep a normal client out no longer than the time of a
// request: theirs runs while they wait their turn.
TEST_F(HttpServerTest, SlowAndSilentClientsKeepANormalClientOutOnlyForTheirDeadline)
{
    constexpr int deadline = 1500;
    app().httpSocket()->setRequestTimeout(deadline);
    std::vector<std::unique_ptr<DripClient>> slow;
    for (int i = 0; i < 10; ++i)
        slow.push_back(std::make_unique<DripClient>(port, 200));
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    for (int i = 0; i < 5; ++i) {
        silent.push_back(std::make_unique<QTcpSocket>());
        silent.back()->connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        ASSERT_TRUE(silent.back()->waitForConnected(5000));
    }
    QElapsedTimer clock;
    clock.start();
    const Reply normal = exchange({"GET / HTTP/1.1\r\nHost: " + host() + "\r\n\r\n"});
    EXPECT_EQ(normal.status, 200);
    // One deadline for all of them, not one after another (15 deadlines); the rest is slack
    // for a loaded machine.
    EXPECT_LT(clock.elapsed(), 6 * deadline);
    for (const auto &client : slow) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return client->closed(); }, 3000));
        EXPECT_EQ(client->status(), 408);
    }
}

namespace {

// A client as most are: it sends its whole request, then reads the answer to the end. Prints the
// status line it got, or what failed.
const char *sendAllThenReadScript = R"(
import socket, sys
port, size = int(sys.argv[1]), int(sys.argv[2])
s = socket.create_connection(('127.0.0.1', port), timeout=20)
body = b'x' * size
head = b'POST / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nContent-Length: %d\r\n\r\n' % (port, size)
try:
    s.sendall(head + body)
except OSError as e:
    print('send failed: ' + e.__class__.__name__); sys.exit(0)
reply = b''
try:
    while True:
        chunk = s.recv(65536)
        if not chunk:
            break
        reply += chunk
except OSError as e:
    print('read failed: ' + e.__class__.__name__ + ' after ' + repr(reply[:12])); sys.exit(0)
print(reply.split(b'\r\n')[0].decode())
)";

QString sendAllThenRead(int port, qint64 bodyBytes)
{
    QProcess client;
    client.start("/usr/bin/python3", {"-c", QString::fromLatin1(sendAllThenReadScript),
                                      QString::number(port), QString::number(bodyBytes)});
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.state() == QProcess::NotRunning; }, 60000));
    return QString::fromUtf8(client.readAllStandardOutput() + client.readAllStandardError())
        .trimmed();
}

} // namespace

// A request over the limit is refused, and the refusal reaches a client that is still sending:
// what it sends meanwhile is taken and thrown away instead of the connection being reset under
// it. The next client is served.
TEST_F(HttpServerTest, AClientSendingTwoMegabytesGetsItsRefusal)
{
    EXPECT_EQ(sendAllThenRead(port, 2 * 1024 * 1024), "HTTP/1.1 413 Content Too Large");
    EXPECT_EQ(exchange({"GET / HTTP/1.1\r\nHost: " + host() + "\r\n\r\n"}).status, 200);
}

// Once refused, a client is given a while to finish sending, but only a while: one that sends
// nothing more is closed when it is over, and one that goes on sending is cut off at the bound
// of what is thrown away.
TEST_F(HttpServerTest, TheRestOfARefusedRequestIsTakenForABoundedTimeAndAmount)
{
    QElapsedTimer clock;
    clock.start();
    const Reply silent = exchange({"POST / HTTP/1.1\r\nContent-Length: 2000000\r\n\r\n"});
    EXPECT_EQ(silent.status, 413);
    EXPECT_TRUE(silent.closed);
    EXPECT_GE(clock.elapsed(), BVHTTPServerSocket::DrainAfterRefusalMs - 100);

    QTcpSocket endless;
    endless.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    ASSERT_TRUE(endless.waitForConnected(5000));
    endless.write("POST / HTTP/1.1\r\nContent-Length: 900000000\r\n\r\n");
    const QByteArray chunk(64 * 1024, 'x');
    QByteArray reply;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            if (endless.bytesToWrite() < chunk.size())
                endless.write(chunk);
            reply += endless.readAll();
            return endless.state() == QAbstractSocket::UnconnectedState;
        },
        30000));
    // What it got before the cut is a refusal, if anything: the cut may reset it first.
    EXPECT_TRUE(reply.isEmpty() || reply.startsWith("HTTP/1.1 413"))
        << reply.left(40).toStdString();
    EXPECT_EQ(exchange({"GET / HTTP/1.1\r\nHost: " + host() + "\r\n\r\n"}).status, 200);
}
