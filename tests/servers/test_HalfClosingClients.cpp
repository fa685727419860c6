// Clients that shut down their sending side right after their requests (a half-close, as
// "printf ... | nc -q0" does): every request that came before is answered, then the connection
// ends; no window closes, no quit starts, and the servers go on serving.
#include "RemoteClient.h"
#include "ServerFixture.h"

#include "platform/MessageDialog.h"
#include "platform/TcpConnection.h"
#include "servers/HttpDispatcher.h"
#include "servers/OPCodes.h"
#include "servers/RemoteDispatcher.h"
#include "terminal/window/winTerm.h"

#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/socket.h>

#include <algorithm>

namespace {

constexpr quint8 opSendBreak = 70;

class HalfClosingClientsTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        ASSERT_TRUE(startBothServers());
        portless = openWindow();
        spare = openWindow();
        portlessId = idOf(portless);
        spareId = idOf(spare);
        QFile text(dir.filePath("a.txt"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("text");
    }

    // What a request for the operation carries: arguments that let it run, the two of a pair
    // parted as the server's form wants them. An operation not named here takes none.
    QByteArray argumentsFor(const QString &operation, char parting) const
    {
        const QByteArray file = dir.filePath("a.txt").toUtf8();
        const QByteArray capture = dir.filePath("capture.txt").toUtf8();
        const QHash<QString, QByteArray> arguments = {
            {"LoadSetting", dir.filePath("missing").toUtf8()},
            {"SaveSetting", dir.filePath("saved.BrenvaleSettings").toUtf8()},
            {"WindowID", "0"},
            {"WindowIDfromName", "Untitled_0"},
            {"WindowName", "0"},
            {"PauseDisplay", "false"},
            {"SetFrontmostWindow", "false"},
            {"Write", "w"},
            {"WriteLine", "line"},
            {"WriteHex", "41"},
            {"Read", "1"},
            {"ReadHex", "1"},
            {"Receive", "x"},
            {"SetDTR", "true"},
            {"SetRTS", "true"},
            {"SetBreak", "false"},
            {"SendTextFile", file},
            {"CaptureStart", capture},
            {"CaptureAppend", capture},
            {"SerialPortName", "0"},
            {"SetCurrentSerialPort", "nothing"},
            {"GetParameter", "BaudRate"},
            {"SetParameter", "BaudRate" + QByteArray(1, parting) + "19200"},
            {"DisplayAppend", "shown"},
            {"SendFiles", file + parting + "1"},
            {"ReceiveFiles", dir.path().toUtf8() + parting + "1"},
        };
        return arguments.value(operation);
    }

    // The window a request names: the spare one for the request that closes it.
    qint64 windowFor(const QString &operation) const
    {
        return operation == QLatin1String("CloseWindow") ? spareId : portlessId;
    }

    // Every way the program could have come apart under a request: a window closed, a quit
    // asked or begun (dialogs are refused from then on), a server no longer listening.
    void expectStillWhole(const QString &operation)
    {
        EXPECT_TRUE(portless && portless->isVisible() && !portless->isClosing());
        if (operation == QLatin1String("CloseWindow")) {
            spareClosed = true;
        } else if (!spareClosed) {
            EXPECT_TRUE(spare && spare->isVisible() && !spare->isClosing());
        }
        EXPECT_FALSE(app().mQuitTimer && app().mQuitTimer->isActive());
        EXPECT_FALSE(Platform::dialogsRefused());
        EXPECT_TRUE(listening(app().remoteSocket()) && listening(app().httpSocket()));
    }

    // A Quit request asks for its own quit, which is stopped as soon as it is asked, every
    // turn of the event loop: the fixture's application must outlive the test.
    bool quitAsked = false;
    void catchAskedQuit()
    {
        auto *catcher = new QTimer(&watch);
        QObject::connect(catcher, &QTimer::timeout, &watch, [this] {
            if (app().mQuitTimer && app().mQuitTimer->isActive()) {
                app().mQuitTimer->stop();
                quitAsked = true;
            }
        });
        catcher->start(0);
    }

    // One request on a connection of its own, the sending side shut right after it; what came
    // back until the server ended the connection.
    QByteArray postHalfClosed(const QByteArray &request)
    {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(httpPort));
        EXPECT_TRUE(socket.waitForConnected(5000));
        socket.write(request);
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(5000)) {
        }
        ::shutdown(int(socket.socketDescriptor()), SHUT_WR);
        QByteArray reply;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                reply += socket.readAll();
                return socket.state() == QAbstractSocket::UnconnectedState;
            },
            15000));
        return reply + socket.readAll();
    }

    QByteArray formPost(const QByteArray &form) const
    {
        return "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(httpPort) +
               "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               QByteArray::number(form.size()) + "\r\n\r\n" + form;
    }

    QTemporaryDir dir;
    QPointer<winTerm> portless;
    QPointer<winTerm> spare;
    qint64 portlessId = -1;
    qint64 spareId = -1;
    bool spareClosed = false;
};

// Every opcode that names a request, Quit last.
QList<quint8> remoteOpcodes()
{
    const quint8 quit = OPCodes::Code(QStringLiteral("OP_QUIT"));
    QList<quint8> codes;
    for (int code = 0; code < OPCodes::ACK_OFFLINE; ++code) {
        if (code != quit && !OPCodes::Name(quint8(code)).startsWith(QLatin1String("Unknown")))
            codes << quint8(code);
    }
    return codes << quit;
}

QString operationOf(quint8 opcode)
{
    Remote_Packet request;
    request.OPCode = opcode;
    return RemoteDispatcher::Operation(request);
}

// Every command of the HTTP server, Quit last.
QStringList httpCommands()
{
    QStringList commands = HttpDispatcher::Commands();
    commands.removeAll(QStringLiteral("Quit"));
    return commands << QStringLiteral("Quit");
}

// The result text of an answer page, or nothing when the reply is no answer page.
QByteArray pageResult(const QByteArray &reply)
{
    const QByteArray open = "<pre id=\"response\">";
    const qsizetype start = reply.indexOf(open);
    const qsizetype end = reply.indexOf("</pre>", start);
    if (!reply.startsWith("HTTP/1.1 200 OK\r\n") || start < 0 || end < 0)
        return "(no result page)";
    return reply.mid(start + open.size(), end - start - open.size());
}

} // namespace

TEST_F(HalfClosingClientsTest, EveryRemoteRequestIsAnsweredThenTheConnectionEnds)
{
    const QList<quint8> opcodes = remoteOpcodes();
    ASSERT_GT(opcodes.size(), 60);
    catchAskedQuit();
    for (const quint8 opcode : opcodes) {
        const QString operation = operationOf(opcode);
        SCOPED_TRACE(OPCodes::Name(opcode).toStdString());
        RemoteClient client;
        ASSERT_TRUE(client.connectTo(quint16(remotePort)));
        client.sendRaw(RemoteClient::frame(7, opcode, quint8(windowFor(operation)),
                                           argumentsFor(operation, '\0')));
        client.finishSending();
        const RemoteClient::Answer answer = client.waitForAnswer();
        EXPECT_TRUE(answer.arrived);
        EXPECT_EQ(answer.packetId, 7);
        EXPECT_EQ(answer.ack, OPCodes::ACK_SUCCESS);
        EXPECT_TRUE(client.waitForEnd());
        expectStillWhole(operation);
    }
    EXPECT_TRUE(quitAsked);
}

TEST_F(HalfClosingClientsTest, EveryHttpCommandIsAnsweredThenTheConnectionEnds)
{
    const QStringList commands = httpCommands();
    ASSERT_GT(commands.size(), 60);
    catchAskedQuit();
    for (const QString &command : commands) {
        const QString operation = HttpDispatcher::Operation(command);
        SCOPED_TRACE(command.toStdString());
        const QByteArray form = "WINID=" + QByteArray::number(windowFor(operation)) +
                                "&CMD=" + command.toUtf8() +
                                "&DATA=" + argumentsFor(operation, ' ').toPercentEncoding();
        const QByteArray reply = postHalfClosed(formPost(form));
        const QByteArray result = pageResult(reply);
        EXPECT_NE(result, "(no result page)") << reply.left(300).toStdString();
        EXPECT_FALSE(result.startsWith("*#*#*#")) << result.toStdString();
        expectStillWhole(operation);
    }
    EXPECT_TRUE(quitAsked);
    // Each client was answered, so none of them is reported as gone.
    EXPECT_EQ(dialogMessages().filter("HTTP Server Error"), QStringList());
}

// One write of window requests, a break among them, then the half-close: all are answered in
// order before the connection ends.
TEST_F(HalfClosingClientsTest, RemoteRequestsSentTogetherBeforeTheHalfCloseAreAllAnswered)
{
    const QList<quint8> requests = {30, 23, 70, 73, 75, 77, 78, 79, 80, 82, 42, 43, 59, 70};
    RemoteClient client;
    ASSERT_TRUE(client.connectTo(quint16(remotePort)));
    QByteArray batch;
    for (qsizetype i = 0; i < requests.size(); ++i)
        batch += RemoteClient::frame(quint8(i), requests.at(i), quint8(portlessId), {});
    client.sendRaw(batch);
    client.finishSending();
    for (qsizetype i = 0; i < requests.size(); ++i) {
        const RemoteClient::Answer answer = client.waitForAnswer();
        ASSERT_TRUE(answer.arrived) << i;
        EXPECT_EQ(answer.packetId, quint8(i));
        EXPECT_EQ(answer.ack, OPCodes::ACK_SUCCESS) << i;
    }
    EXPECT_TRUE(client.waitForEnd());
    expectStillWhole(QString());
}

// A frame cut short by the half-close can never complete: it gets the time-out acknowledgement
// when its time is up, and the connection then ends.
TEST_F(HalfClosingClientsTest, AFrameLeftIncompleteByTheHalfCloseIsAnsweredWithATimeout)
{
    RemoteClient client;
    ASSERT_TRUE(client.connectTo(quint16(remotePort)));
    const QByteArray whole = RemoteClient::frame(1, opSendBreak, quint8(portlessId), {});
    client.sendRaw(whole + RemoteClient::frame(2, 73, quint8(portlessId), "xy").left(7));
    client.finishSending();
    EXPECT_EQ(client.waitForAnswer().packetId, 1);
    EXPECT_EQ(client.waitForAnswer(5000).ack, OPCodes::ACK_TIMEOUT);
    EXPECT_TRUE(client.waitForEnd());
    expectStillWhole(QString());
}

// A client that waits its turn behind another, and sends and half-closes meanwhile, is answered
// when its turn comes.
TEST_F(HalfClosingClientsTest, AClientThatHalfClosedWhileWaitingIsAnsweredInItsTurn)
{
    RemoteClient first;
    ASSERT_TRUE(first.connectTo(quint16(remotePort)));
    ASSERT_TRUE(first.request(0, 0).arrived);
    RemoteClient waiting;
    ASSERT_TRUE(waiting.connectTo(quint16(remotePort)));
    waiting.sendRaw(RemoteClient::frame(5, opSendBreak, quint8(portlessId), {}));
    waiting.finishSending();
    const auto connections = [&] {
        return app().remoteSocket()->findChildren<Platform::TcpConnection *>();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto all = connections();
        return std::any_of(all.begin(), all.end(),
                           [](const auto *waiter) { return waiter->peerHasFinished(); });
    }));
    first.close();
    const RemoteClient::Answer answer = waiting.waitForAnswer();
    EXPECT_TRUE(answer.arrived);
    EXPECT_EQ(answer.packetId, 5);
    EXPECT_TRUE(waiting.waitForEnd());
    expectStillWhole(QString());
}

// A request cut short by the half-close is never whole: the client is gone, as one that closed,
// and the next one is served.
TEST_F(HalfClosingClientsTest, AnHttpRequestCutShortByTheHalfCloseEndsUnanswered)
{
    const QByteArray whole = formPost("WINID=0&CMD=SendBreak&DATA=");
    EXPECT_EQ(postHalfClosed(whole.left(whole.size() - 4)), QByteArray());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogMessages().isEmpty(); }));
    EXPECT_EQ(dialogMessages(),
              QStringList{"HTTP Server Error. | 102: Connection closed remotely"});
    EXPECT_EQ(pageResult(postHalfClosed(whole)), "");
    expectStillWhole(QString());
}
