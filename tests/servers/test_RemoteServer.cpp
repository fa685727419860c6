// The remote-control server in the application, driven by a client written from the protocol.
#include "ProcessMemory.h"
#include "RemoteClient.h"
#include "ServerFixture.h"

#include "core/TerminalCore.h"
#include "menus/Menu.h"
#include "servers/Remote_Socket.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/winTerm.h"

#include <QAction>

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The acknowledge codes of an answer, which stand where a request has its opcode: in 1f 00 00 09
// fe ff the fe is 254, BadOpcode.
enum : quint8 { Success = 255, BadArgument = 253, BadOpcode = 254, Timeout = 252 };

// Each test starts with the server listening on a free port and one client connected, but without
// a window opened here. Tests that need one open it themselves.
class RemoteServerTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        port = freePort();
        // The preferences must be set before InitializeRemoteSocket(), which starts the server
        // according to them.
        app().Pref_RemoteSocketEnable = true;
        app().Pref_RemoteSocketPort = port;
        app().InitializeRemoteSocket();
        ASSERT_TRUE(listening(app().remoteSocket()));
        ASSERT_TRUE(client.connectTo(quint16(port)));
    }

    // The answer's data for a request that must succeed.
    QByteArray ok(quint8 opcode, quint8 window, const QByteArray &data = QByteArray())
    {
        const RemoteClient::Answer answer = client.request(opcode, window, data);
        // The opcode is cast to int because a quint8 would be printed as a character. These are
        // EXPECT checks, so a failed request is reported and the test goes on with whatever data
        // came.
        EXPECT_TRUE(answer.arrived) << int(opcode);
        EXPECT_EQ(answer.ack, Success) << int(opcode) << " " << data.toStdString();
        EXPECT_EQ(answer.window, 255) << int(opcode);
        return answer.data;
    }
    // For requests that may be refused: it hands back the acknowledge code unchecked, where ok()
    // would fail the test.
    quint8 ack(quint8 opcode, quint8 window, const QByteArray &data = QByteArray())
    {
        return client.request(opcode, window, data).ack;
    }

    int port = 0;
    RemoteClient client;
};

} // namespace

TEST_F(RemoteServerTest, TheProtocolsOwnRequestsAndUnknownOpcodesAreAnsweredByteExact)
{
    // The answer repeats the request's identifier, 200 being c8, and its window byte is ff
    // whatever window was asked for.
    EXPECT_EQ(client.request(0, 0, {}, 200).frame.toHex(' '), "1f 00 00 c8 ff ff");
    EXPECT_EQ(client.request(7, 0, {}, 9).frame.toHex(' '), "1f 00 00 09 fe ff");
    EXPECT_EQ(ack(251, 0), BadOpcode);
    EXPECT_EQ(ack(2, 0), BadOpcode);
    EXPECT_EQ(ok(1, 0), "0");
}

// The steps build on each other: the lookups need the window opened by 20, loading needs the file
// saved before it, and quitting comes last.
TEST_F(RemoteServerTest, WindowAndApplicationRequests)
{
    QTemporaryDir dir;
    winTerm *first = openWindow();
    EXPECT_EQ(ok(20, 0), "1");
    EXPECT_EQ(ok(23, 17), "2"); // rows without a window ignore its identifier
    EXPECT_EQ(ok(24, 0, "1"), "1");
    // A lookup that finds nothing is still a success, with -1 as its data. A request aimed at a
    // window that is not open, like 27 on window 9 below, is refused with BadArgument.
    EXPECT_EQ(ok(24, 0, "5"), "-1");
    EXPECT_EQ(ok(25, 0, "Untitled_1"), "1");
    EXPECT_EQ(ok(26, 0, "0"), "Untitled_0");
    EXPECT_EQ(ok(27, 1), "1");
    EXPECT_EQ(ack(27, 9), BadArgument);
    EXPECT_EQ(ok(30, 0), "2.4.0.3.0.1425");
    EXPECT_EQ(ok(31, 0), "");
    EXPECT_EQ(ok(32, 0), "False");
    EXPECT_EQ(ok(33, 0).toLongLong() >= 0, true);
    // A flag is read as the word true in any letter case. "1" is not that word, so the second
    // request ends the pause instead of keeping it.
    EXPECT_EQ(ok(34, 0, "TRUE"), "");
    EXPECT_TRUE(first->PauseDisplay());
    EXPECT_EQ(ok(34, 0, "1"), "");
    EXPECT_FALSE(first->PauseDisplay());
    EXPECT_EQ(ok(35, 0, "false"), "");
    const QByteArray saved = dir.filePath("lab.BrenvaleSettings").toUtf8();
    EXPECT_EQ(ack(21, 0), BadArgument);
    // A missing file is answered with -1, while a request without a path is refused.
    EXPECT_EQ(ok(21, 0, dir.filePath("missing").toUtf8()), "-1");
    EXPECT_EQ(ack(22, 0), BadArgument);
    EXPECT_EQ(ok(22, 0, saved), "True");
    EXPECT_EQ(ok(21, 0, saved), "0");
    EXPECT_EQ(ok(28, 1), "");
    // Deletions still pending are carried out before the windows are counted.
    TerminalFactory::flushDeletes();
    EXPECT_EQ(ok(23, 0), "1");
    EXPECT_EQ(ok(100, 0), "");
    // The number of ports depends on the machine, so it is compared with the application's own
    // list.
    EXPECT_EQ(ok(101, 0), QByteArray::number(app().Ports.size()));
    EXPECT_EQ(ok(102, 0, "-1"), "");
    EXPECT_EQ(ack(102, 0), BadArgument);
    EXPECT_EQ(ok(103, 0), "-1");
    EXPECT_EQ(ok(104, 0, "999"), "False");
    EXPECT_EQ(ok(29, 0), ""); // answered before the program ends
    // The timer shows that quitting is scheduled. It is stopped so that it cannot end the test
    // program.
    ASSERT_TRUE(app().mQuitTimer && app().mQuitTimer->isActive());
    app().mQuitTimer->stop();
}

TEST_F(RemoteServerTest, DataRequestsReachTheWindowsPeer)
{
    LoopbackServer peer(false);
    winTerm *window = openWindow();
    // The port name has to be set before request 40 opens the connection.
    window->core().settings().connection.PortName =
        QStringLiteral("TCP:127.0.0.1:%1").arg(peer.port());
    EXPECT_EQ(ok(40, 0), "True");
    ASSERT_TRUE(peer.waitForClient());
    EXPECT_EQ(ok(42, 0), "True");
    EXPECT_EQ(ok(43, 0), "0");
    EXPECT_EQ(ack(50, 3, "nobody"), BadArgument);
    // The size is given because the data hold a zero byte, which must reach the peer like any
    // other.
    EXPECT_EQ(ok(50, 0, QByteArray("a\0b", 3)), "");
    EXPECT_EQ(ok(50, 0), ""); // empty data is no refusal
    EXPECT_EQ(ok(51, 0, "line"), "");
    // A hex write answers nothing and sends whatever the pairing makes of its text.
    EXPECT_EQ(ok(52, 0, "41 42"), "");
    EXPECT_EQ(ok(52, 0, "4Z"), "");
    // The twelve bytes are 3 for a, zero and b, 6 for "line" with CR LF, 2 for 41 42 and 1 for
    // "4Z", which becomes 04.
    ASSERT_TRUE(peer.waitForBytes(12));
    // Leaves time for surplus bytes to arrive, which the comparison of the whole content would
    // then catch.
    QTest::qWait(50);
    EXPECT_EQ(peer.received(), QByteArray("a\0bline\r\nAB\x04", 12));
    EXPECT_FALSE(ok(53, 0).isEmpty());

    peer.sendToClient("12345");
    // The peer's bytes come at their own time, so both requests are repeated until all five are
    // counted.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        ok(54, 0);
        return ok(59, 0) == "5";
    }));
    // 60 and 61 copy the buffer as text and as hex without taking anything, so the reads after
    // them still start at "1".
    EXPECT_EQ(ok(60, 0), "12345");
    EXPECT_EQ(ok(61, 0), "31 32 33 34 35");
    // The fraction is cut off, not rounded: 2.7 takes the two bytes "12". The hex read then takes
    // "3", a negative or missing count takes nothing, and asking for 5 gives the two bytes that
    // are left.
    EXPECT_EQ(ok(55, 0, "2.7"), "12");
    EXPECT_EQ(ok(57, 0, "1"), "33");
    EXPECT_EQ(ok(55, 0, "-4"), "");
    EXPECT_EQ(ok(55, 0), "");
    EXPECT_EQ(ok(55, 0, "5"), "45");
    // 63 puts text into the receive buffer as if it had been received. 58 empties the buffer as
    // hex and 56 as text, while 62 discards "gone" without returning it.
    EXPECT_EQ(ok(63, 0, "rx"), "");
    EXPECT_EQ(ok(58, 0), "72 78");
    EXPECT_EQ(ok(63, 0, "again"), "");
    EXPECT_EQ(ok(56, 0), "again");
    EXPECT_EQ(ok(63, 0, "gone"), "");
    EXPECT_EQ(ok(62, 0), "");
    EXPECT_EQ(ok(59, 0), "0");
    EXPECT_EQ(ok(41, 0), "");
    EXPECT_EQ(ok(42, 0), "False");
}

TEST_F(RemoteServerTest, LineStateBreakAndDisplayRequests)
{
    winTerm *window = openWindow();
    window->core().settings().connection.PortName = QStringLiteral("NULL");
    EXPECT_EQ(ok(40, 0), "True");
    for (quint8 opcode : {70, 71, 72, 74, 76, 120, 121, 122})
        EXPECT_EQ(ok(opcode, 0, "True"), "") << int(opcode);
    // Not every one of these states is fixed by the test, so either word will do, but it must be
    // one of the two.
    for (quint8 opcode : {73, 75, 77, 78, 79, 80, 82}) {
        const QByteArray answer = ok(opcode, 0);
        EXPECT_TRUE(answer == "True" || answer == "False") << int(opcode);
    }
    EXPECT_EQ(ok(81, 0, "true"), "");
    EXPECT_EQ(ok(82, 0), "True");
    // A word other than true switches off and is not refused.
    EXPECT_EQ(ok(81, 0, "yes"), "");
    EXPECT_EQ(ok(82, 0), "False");
    EXPECT_EQ(ok(121, 0), "");
    EXPECT_FALSE(window->dataViews().displayOn());
    EXPECT_EQ(ok(120, 0), "");
    EXPECT_EQ(ok(123, 0, "shown"), "");
    EXPECT_EQ(ok(110, 0, "BaudRate"), "9600");
    // Name and value are separated by one zero byte, and the size of 16 keeps it: 8 for the name,
    // 1 for the zero, 7 for the value with its blanks. The blanks are trimmed, and the name is
    // found in any letter case.
    EXPECT_EQ(ok(111, 0, QByteArray("BaudRate\0 19200 ", 16)), "True");
    EXPECT_EQ(ok(110, 0, "baudrate"), "19200");
    // Without a zero byte there is no value, and with two the split is unclear; both are refused
    // before a setting is touched.
    EXPECT_EQ(ack(111, 0, "BaudRate 300"), BadArgument);
    EXPECT_EQ(ack(111, 0, QByteArray("a\0b\0c", 5)), BadArgument);
    EXPECT_TRUE(ok(112, 0).startsWith("Port = NULL\r\nBaudRate = 19200\r\n"));
    bool number = false;
    ok(132, 0).toLongLong(&number); // the state of the receive just started
    EXPECT_TRUE(number);
}

TEST_F(RemoteServerTest, FileRequestsCheckTheirArgumentsBeforeAnythingRuns)
{
    QTemporaryDir dir;
    openWindow();
    const QString file = dir.filePath("a.txt");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("text");
    // Closing writes the text out, so the requests below find a complete file.
    out.close();
    EXPECT_EQ(ack(90, 0), BadArgument);
    EXPECT_EQ(ok(90, 0, file.toUtf8()), "True");
    EXPECT_EQ(ok(91, 0, dir.filePath("cap.txt").toUtf8()), "True");
    EXPECT_EQ(ok(92, 0), "");
    EXPECT_EQ(ok(93, 0), "");
    EXPECT_EQ(ok(94, 0), "");
    EXPECT_EQ(ack(95, 0), BadArgument);
    EXPECT_EQ(ok(95, 0, dir.filePath("cap.txt").toUtf8()), "True");
    // Modes outside 1 to 4, words and an empty mode are refused; 2 and 4 are accepted further
    // down.
    for (const char *mode : {"0", "5", "-1", "x", ""}) {
        EXPECT_EQ(ack(130, 0, file.toUtf8() + '\0' + mode), BadArgument) << mode;
        EXPECT_EQ(ack(131, 0, dir.path().toUtf8() + '\0' + mode), BadArgument) << mode;
    }
    EXPECT_EQ(ack(130, 0, file.toUtf8()), BadArgument);
    const QByteArray path = file.toUtf8();
    // Several files are separated by tabs and the mode follows a zero byte, with blanks around it
    // ignored.
    EXPECT_EQ(ok(130, 0, path + '\t' + path + '\0' + " 2 "), "True");
    // A file that does not exist is no malformed request: the answer is a success with False as
    // its data, although the first path is good.
    EXPECT_EQ(ok(130, 0, path + "\t/nothing" + '\0' + "4"), "False");
    EXPECT_EQ(ok(131, 0, " " + dir.path().toUtf8() + ' ' + '\0' + "4"), "True");
    bool number = false;
    ok(132, 0).toLongLong(&number); // the state of the receive just started
    EXPECT_TRUE(number);
}

TEST_F(RemoteServerTest, AMegabyteIsDrainedInSeveralAnswersWithNothingLost)
{
    winTerm *window = openWindow();
    // Twice the size of the data, so nothing is pushed out of the buffer before it is read.
    window->core().setRXBuffer(std::make_shared<CircularStringBuffer>(2 * 1024 * 1024));
    QByteArray sent;
    // i * 7 repeats every 256 bytes; adding i / 256 shifts each such block by one, so a lost or
    // doubled block changes the comparison.
    for (int i = 0; i < 1024 * 1024; ++i)
        sent.append(char(i * 7 + i / 256));
    window->core().RXBuffer()->Append(sent);
    EXPECT_EQ(ok(60, 0).size(), 65535);         // a copy is cut to fit
    // A byte takes two hex digits and a blank, except that the last has no blank. 21845 bytes make
    // 65534 characters; one more would need 65537 and no longer fit in a frame.
    EXPECT_EQ(ok(61, 0).size(), 21845 * 3 - 1); // at a whole byte
    // Unlike 61, request 58 takes what it returns. It may remove just the 21845 bytes that fit,
    // and the loop below goes on from there.
    EXPECT_EQ(ok(58, 0), App::hexadecimal(sent.left(21845)).toUtf8());
    QByteArray drained = sent.left(21845);
    int answers = 1;
    while (true) {
        const QByteArray part = ok(56, 0);
        // An empty answer means that the buffer is drained.
        if (part.isEmpty())
            break;
        EXPECT_LE(part.size(), 65535);
        drained += part;
        ++answers;
    }
    EXPECT_EQ(drained.size(), sent.size());
    EXPECT_EQ(drained, sent);
    // After the hex answer 1026731 bytes remain, which takes at least 16 answers of up to 65535
    // bytes.
    EXPECT_GE(answers, 16);
    window->core().RXBuffer()->Append(sent.left(100000));
    EXPECT_EQ(ok(55, 0, "100000").size(), 65535);
    EXPECT_EQ(ok(57, 0, "100000").size(), 21845 * 3 - 1);
    // Bytes that did not fit into an answer stay in the buffer: 12620 of the 100000 are left.
    EXPECT_EQ(ok(59, 0), QByteArray::number(100000 - 65535 - 21845));
}

TEST_F(RemoteServerTest, AFrameThatStopsHalfWayIsAnsweredOnceWithATimeout)
{
    QElapsedTimer clock;
    clock.start();
    // A start byte and a length of five, with nothing after them, so the server has to wait for
    // the rest.
    client.sendRaw(QByteArray::fromHex("1f0500"));
    const RemoteClient::Answer answer = client.waitForAnswer(3000);
    const qint64 elapsed = clock.elapsed();
    ASSERT_TRUE(answer.arrived);
    EXPECT_EQ(answer.ack, Timeout);
    EXPECT_EQ(answer.frame.size(), 6);
    EXPECT_EQ(answer.window, 255);
    // The server waits about one second; the bounds allow for timers that are a little early or
    // late.
    EXPECT_GE(elapsed, 900);
    EXPECT_LT(elapsed, 2000);
    // Longer than the time-out itself, so a second answer for the same frame would be seen.
    EXPECT_FALSE(client.waitForAnswer(1300).arrived); // once only
    EXPECT_EQ(app().remoteSocket()->State(), 0);

    // A frame trickled slower than the time-out is cut off all the same.
    const QByteArray slow = RemoteClient::frame(4, 0, 0, "abcdefgh");
    clock.restart();
    RemoteClient::Answer trickled;
    // The frame has 14 bytes. At up to 250 ms for each it would need 3.5 seconds, but the time
    // runs from the first byte and the cut comes after a few of them. The remaining bytes are then
    // not sent, so the next request starts clean on a frame boundary.
    for (char byte : slow) {
        client.sendRaw(QByteArray(1, byte));
        trickled = client.waitForAnswer(250);
        if (trickled.arrived)
            break;
    }
    ASSERT_TRUE(trickled.arrived);
    EXPECT_EQ(trickled.ack, Timeout);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(client.request(0, 0, {}, 33).ack, Success); // in step again
}

TEST_F(RemoteServerTest, ASecondClientIsServedAfterTheFirstLeaves)
{
    RemoteClient second;
    // Connecting works while the first client is being served, but the request sent here gets no
    // answer until that client has gone.
    ASSERT_TRUE(second.connectTo(quint16(port)));
    second.sendRaw(RemoteClient::frame(77, 0, 0, {}));
    EXPECT_FALSE(second.waitForAnswer(400).arrived);
    EXPECT_EQ(client.request(0, 0, {}, 5).ack, Success);
    client.close();
    const RemoteClient::Answer late = second.waitForAnswer(5000);
    ASSERT_TRUE(late.arrived);
    // The identifier proves that this is the answer to the request sent while waiting, which was
    // kept and not lost.
    EXPECT_EQ(late.packetId, 77);
    // The client that left is shown once, while the next one is served.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogMessages().isEmpty(); }));
    EXPECT_EQ(dialogMessages(),
              QStringList{"Remote Control Socket Error. | 102: Conn. closed remotely"});
}

TEST_F(RemoteServerTest, DisconnectFromTheRemoteMenuDropsTheClient)
{
    // The handlers have to be in place before the menu items are dispatched.
    _ApplicationAddMenuHandlers();
    Menu &bar = *Menu::instance();
    QAction *status = bar.item(QStringLiteral("RemoteStatus"));
    QAction *disconnect = bar.item(QStringLiteral("RemoteDisconnect"));
    // The status item follows the connection by itself; choosing it changes nothing.
    client.close();
    // The client's leaving is noticed through the event loop, which the wait keeps running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return status->text() == "Disconnected"; }));
    RemoteClient second;
    ASSERT_TRUE(second.connectTo(quint16(port)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app().remoteSocket()->IsConnected(); }));
    EXPECT_EQ(status->text(), "Connected");
    EXPECT_TRUE(status->isEnabled());
    EXPECT_TRUE(disconnect->isVisible() && disconnect->isEnabled());
    EXPECT_TRUE(bar.dispatch(QStringLiteral("RemoteStatus")));
    EXPECT_TRUE(app().remoteSocket()->IsConnected());

    bar.dispatch(QStringLiteral("RemoteDisconnect"));
    // No waiting here: the disconnect and the menu items are up to date as soon as dispatch()
    // returns. The server itself goes on listening.
    EXPECT_FALSE(app().remoteSocket()->IsConnected());
    EXPECT_TRUE(listening(app().remoteSocket()));
    EXPECT_EQ(status->text(), "Disconnected");
    EXPECT_FALSE(disconnect->isVisible());
    app().Pref_RemoteSocketEnable = false;
    app().InitializeRemoteSocket();
    EXPECT_EQ(status->text(), "Disabled");
    EXPECT_FALSE(status->isEnabled());
    // Enabling it again opens the same port, and a new client is served as before.
    app().Pref_RemoteSocketEnable = true;
    app().InitializeRemoteSocket();
    RemoteClient next;
    ASSERT_TRUE(next.connectTo(quint16(port)));
    EXPECT_EQ(next.request(0, 0).ack, Success);
}

TEST_F(RemoteServerTest, PreferencesStartStopAndMoveTheServer)
{
    const int moved = freePort();
    app().Pref_RemoteSocketPort = moved;
    app().InitializeRemoteSocket();
    RemoteClient there;
    ASSERT_TRUE(there.connectTo(quint16(moved)));
    EXPECT_EQ(there.request(0, 0).ack, Success);
    RemoteClient old;
    // Moving the server closes the former port.
    EXPECT_FALSE(old.connectTo(quint16(port)));

    // The poll timer runs only while a client is connected.
    app().Pref_RemoteSocketUsePollTimer = true;
    app().InitializeRemoteSocket();
    // Initializing again with the port unchanged keeps the connected client, so the timer starts
    // at once.
    EXPECT_TRUE(app().mRemoteSocketTimer->isActive());
    there.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app().remoteSocket()->IsConnected(); }));
    EXPECT_FALSE(app().mRemoteSocketTimer->isActive());

    app().Pref_RemoteSocketEnable = false;
    app().InitializeRemoteSocket();
    EXPECT_FALSE(listening(app().remoteSocket()));
    RemoteClient none;
    EXPECT_FALSE(none.connectTo(quint16(moved)));
    EXPECT_FALSE(app().mRemoteSocketTimer->isActive());
}

TEST_F(RemoteServerTest, APortThatCannotBeHadIsShownOnce)
{
    QTcpServer holder;
    // Port 0 lets the system choose a free port, which then stays taken while holder lives.
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    app().Pref_RemoteSocketPort = holder.serverPort();
    app().InitializeRemoteSocket();
    QTest::qWait(50);
    EXPECT_FALSE(listening(app().remoteSocket()));
    // The whole list is compared, so a second message would fail the test as well.
    EXPECT_EQ(dialogMessages(),
              QStringList{QStringLiteral("Remote Control Socket Error. | 105: Port already in use\n"
                                         "Someone else is already using port %1.")
                              .arg(holder.serverPort())});
    // 0 and 65536 lie just outside the valid ports 1 to 65535.
    for (int invalid : {0, 65536, -1}) {
        // Messages of the round before must go, or the comparison below would count them.
        factory.dialogs().clear();
        app().Pref_RemoteSocketPort = invalid;
        app().InitializeRemoteSocket();
        QTest::qWait(20);
        EXPECT_EQ(dialogMessages(), QStringList{"Remote Control Socket Error. | 107: Invalid Port"})
            << invalid;
    }
}

// A receive buffer of the largest size, asked for by a client, on a window that holds data:
// the memory stays what it was (the buffer grows only as data come) and the data stay.
TEST_F(RemoteServerTest, AHugeReceiveBufferCostsNoMemoryUntilDataCome)
{
    LoopbackServer peer(false);
    const qint64 id = connectedTo(peer);
    const QByteArray held = QByteArray(5000, 'h');
    peer.sendToClient(held);
    // The data must be in the buffer before it is resized, since the test is also about keeping
    // them.
    ASSERT_TRUE(pollUntil(id, held.size()));
    // 20 MiB, far below the nearly 2 GiB that a buffer allocated at its full size would take.
    constexpr qint64 slack = 20 << 20;
    // All three end at the limit 2147483647: the first is the limit itself, the second is beyond a
    // double, and the third is one more than a signed 64-bit number holds.
    for (const char *huge : {"2147483647", "1e400", "9223372036854775808"}) {
        SCOPED_TRACE(huge);
        // An unmeasured round comes first, so that memory taken once does not count. It ends at
        // 10000, which still holds the 5000 bytes and makes the measured request a real change of
        // size.
        ASSERT_EQ(ok(111, quint8(id), "RXBufferSize" + QByteArray(1, '\0') + huge), "True");
        ASSERT_EQ(ok(111, quint8(id), "RXBufferSize" + QByteArray(1, '\0') + "10000"), "True");
        const qint64 allocated = ProcessMemory::allocatedBytes();
        const qint64 resident = ProcessMemory::residentBytes();
        // Reset right before the request, or an earlier peak would be measured.
        ASSERT_TRUE(ProcessMemory::resetPeak());
        EXPECT_EQ(ok(111, quint8(id), "RXBufferSize" + QByteArray(1, '\0') + huge), "True");
        EXPECT_LT(ProcessMemory::peakResidentBytes() - resident, slack);
        EXPECT_LT(ProcessMemory::residentBytes() - resident, slack);
        EXPECT_LT(ProcessMemory::allocatedBytes() - allocated, slack);
        EXPECT_EQ(ok(110, quint8(id), "RXBufferSize"), "2147483647");
        EXPECT_EQ(ok(60, quint8(id)), held);
    }
}

// A receive-buffer size that is no number (infinity, nan, hex, words) is refused: the client is
// answered False and the window keeps its buffer and the data it holds. Numbers beyond the range,
// 1e400 among them, are held at the nearer limit.
TEST_F(RemoteServerTest, ABufferSizeThatIsNoNumberIsRefusedAndTheDataKept)
{
    LoopbackServer peer(false);
    const qint64 id = connectedTo(peer);
    const QByteArray held(5000, 'h');
    peer.sendToClient(held);
    ASSERT_TRUE(pollUntil(id, held.size()));
    struct Case
    {
        const char *value;
        const char *answer;
        const char *stored;
    };
    // The refused values expect the 10000 in force at the start, so they must come before the
    // accepted ones. The size of 1 stands last because it can no longer hold the data.
    const Case cases[] = {
        {"nan", "False", "10000"},      {"-nan", "False", "10000"},
        {"NaN", "False", "10000"},      {"inf", "False", "10000"},
        {"INF", "False", "10000"},      {"+inf", "False", "10000"},
        {"Infinity", "False", "10000"}, {"inf bytes", "False", "10000"},
        {"-inf", "False", "10000"},     {"-Infinity", "False", "10000"},
        {"0x10", "False", "10000"},     {"&h10x", "False", "10000"},
        {"", "False", "10000"},         {"abc", "False", "10000"},
        {"info", "False", "10000"},     {"+", "False", "10000"},
        {"12000", "True", "12000"},     {"1e400", "True", "2147483647"},
        {" 8000 ", "True", "8000"},     {"-1e400", "True", "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ok(111, quint8(id), QByteArray("RXBufferSize") + '\0' + c.value), c.answer);
        EXPECT_EQ(ok(110, quint8(id), "RXBufferSize"), c.stored);
        // The setting and the buffer in use are checked separately, as one could change without
        // the other.
        EXPECT_EQ(QByteArray::number(windowOf(id)->core().RXBuffer()->Size()), c.stored);
        // With a size below 5000 the buffer cannot hold all the data, so the comparison is left
        // out for the last case.
        if (QByteArray(c.stored).toLongLong() >= held.size()) {
            EXPECT_EQ(ok(60, quint8(id)), held); // the look-ahead: nothing taken
        }
    }
}
