// Connection, data and hex operations on headless windows, over a TCP peer on 127.0.0.1.
#include "AutomationFixture.h"
#include "core/TerminalCore.h"
#include "terminal/window/winTerm.h"

TEST_F(AutomationTest, ReadsTakeFromTheFrontOfAWrappedRingInArrivalOrder)
{
    winTerm *window = openWindow();
    const qint64 id = idOf(window);
    window->core().setRXBuffer(std::make_shared<CircularStringBuffer>(8));
    window->core().RXBuffer()->Append("abcdef");
    // In a block of 8, "f" stays at offset 5. The next five bytes then take offsets 6 and 7 and go
    // on at 0 to 2.
    window->core().RXBuffer()->Read(5);
    window->core().RXBuffer()->Append("ghijk"); // "fghijk" now wraps past the block's end
    ASSERT_EQ(engine().BytesAvailable(id), 6);
    EXPECT_EQ(engine().LookAhead(id), "fghijk");
    // The same answer twice shows that looking ahead takes nothing out of the ring.
    EXPECT_EQ(engine().LookAhead(id), "fghijk");
    EXPECT_EQ(engine().LookAheadHex(id), "66 67 68 69 6A 6B");

    struct Step
    {
        qint64 count;
        QByteArray read;
        qint64 left;
    };
    // The steps share one ring, so each count left builds on the rows before. Zero and negative
    // counts take nothing; 2 takes "fg" and leaves 4; 10 is more than is held and gives just the
    // remaining "hijk".
    const Step steps[] = {{0, "", 6}, {-3, "", 6}, {2, "fg", 4}, {-1, "", 4}, {10, "hijk", 0}};
    for (const Step &step : steps) {
        EXPECT_EQ(engine().Read(id, step.count), step.read) << step.count;
        EXPECT_EQ(engine().BytesAvailable(id), step.left) << step.count;
    }
    window->core().RXBuffer()->Append("xyz");
    // Two of the three bytes go as hex. The negative count after it must leave "z" in place for
    // ReadAll.
    EXPECT_EQ(engine().ReadHex(id, 2), "78 79");
    EXPECT_EQ(engine().ReadHex(id, -2), "");
    EXPECT_EQ(engine().ReadAll(id), "z");
    EXPECT_EQ(engine().ReadAll(id), "");
    // The length is given because the text starts with a zero byte, at which a plain C string
    // would end.
    window->core().RXBuffer()->Append(QByteArray("\x00\xff\r\n", 4));
    EXPECT_EQ(engine().ReadAllHex(id), "00 FF 0D 0A");
    EXPECT_EQ(engine().BytesAvailable(id), 0);
}

TEST_F(AutomationTest, ReadsRedrawTheViewOncePerPassOfTheEventLoop)
{
    winTerm *window = openWindow();
    const qint64 id = idOf(window);
    int redraws = 0;
    QObject::connect(window, &winTerm::handlerCalled, &watch,
                     [&](const QString &name) { redraws += name == "DoRefresh" ? 1 : 0; });
    // The twenty single reads and the one hex byte take 21 of these bytes, so ReadAll still finds
    // 79.
    window->core().RXBuffer()->Append(QByteArray(100, 'a'));
    for (int i = 0; i < 20; ++i)
        engine().Read(id, 1);
    engine().ReadHex(id, 1);
    engine().ReadAll(id);
    // Nothing is redrawn inside the reads themselves. The 22 calls leave one redraw to the next
    // pass of the event loop, which keeps a script that reads byte by byte from repainting each
    // time.
    EXPECT_EQ(redraws, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(redraws, 1);
    engine().ReadAll(id); // also with nothing held
    QCoreApplication::processEvents();
    EXPECT_EQ(redraws, 2);
}

TEST_F(AutomationTest, WritesGoThroughTheSendPathWithTheEnterKeySequence)
{
    LoopbackServer peer(false);
    const qint64 id = connectedTo(peer);
    ASSERT_TRUE(engine().IsConnected(id));
    struct Case
    {
        QString emulation;
        // Hex text as the setting takes it, while lineEnd holds the raw bytes expected on the
        // wire.
        QByteArray custom;
        QByteArray lineEnd;
    };
    const Case cases[] = {{"CRLF", "", "\r\n"},
                          {"CR", "", "\r"},
                          {"LF", "", "\n"},
                          {"Custom", "3B 04", "\x3b\x04"},
                          {"None", "", ""}};
    QByteArray expected;
    for (const Case &c : cases) {
        ASSERT_TRUE(engine().SetParameter(id, "EnterKeyEmulation", c.emulation));
        if (!c.custom.isEmpty()) {
            ASSERT_TRUE(engine().SetParameter(id, "EnterKeyEmulationCustomSequence", c.custom));
        }
        engine().WriteLine(id, "ab");
        // Write adds no ending, so the bar marks where each line's ending stops: CRLF gives
        // "ab\r\n|" and None gives "ab|".
        engine().Write(id, "|");
        expected += "ab" + c.lineEnd + "|";
    }
    // Relies on None being the last row above, as its emulation is still in force here.
    engine().WriteLine(id, "");
    expected += ""; // None: an empty line sends nothing at all
    ASSERT_TRUE(peer.waitForBytes(expected.size()));
    // Gives surplus bytes time to arrive after the expected count, so the comparison catches them
    // too.
    QTest::qWait(50);
    EXPECT_EQ(peer.received(), expected);
}

TEST_F(AutomationTest, HexWritesAndReadsRoundTrip)
{
    LoopbackServer peer(false);
    const qint64 id = connectedTo(peer);
    // Every text is sent, paired as App::plain pairs it: only a blank separates.
    struct Case
    {
        QString hex;
        QByteArray sent;
    };
    // Characters are taken in pairs, and a pair counts up to its first character that is no hex
    // digit. "41,42" splits into "41", ",4" and "2", giving 41 00 02; "0x41" splits into "0x" and
    // "41", giving 00 41; the lone last digit of "414" gives 04.
    const Case cases[] = {{"41 42", "AB"},
                          {"4142", "AB"},
                          {"414", "A\x04"},
                          {"ff", "\xff"},
                          {"  ", ""},
                          {"41,42", QByteArray("A\x00\x02", 3)},
                          {"0x41", QByteArray("\x00\x41", 2)},
                          {"4G", "\x04"},
                          {"41\t42", QByteArray("A\x00\x02", 3)}};
    QByteArray expected;
    for (const Case &c : cases) {
        engine().WriteHex(id, c.hex);
        expected += c.sent;
    }
    ASSERT_TRUE(peer.waitForBytes(expected.size()));
    QTest::qWait(50);
    EXPECT_EQ(peer.received(), expected);

    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    peer.sendToClient(all);
    ASSERT_TRUE(pollUntil(id, 256));
    const QString hex = engine().ReadHex(id, 256);
    // 256 pairs of digits with a blank between neighbours: 512 + 255 = 767 characters.
    EXPECT_EQ(hex.size(), 256 * 3 - 1);
    EXPECT_EQ(App::plain(hex), all);
}

TEST_F(AutomationTest, ConnectDisconnectAndTheQueueOfAClosedPort)
{
    LoopbackServer peer(false);
    const qint64 id = connectedTo(peer);
    EXPECT_TRUE(engine().Connect(id)); // already open: nothing is done again
    // A second connection would have raised the count, so Connect on an open port returned true
    // without opening another.
    EXPECT_EQ(peer.clientCount(), 1);
    engine().Disconnect(id);
    EXPECT_FALSE(engine().IsConnected(id));
    engine().Write(id, "queued");
    EXPECT_EQ(engine().BytesLeftToSend(id), 0); // a closed port counts nothing
    engine().Disconnect(id);                    // runs on a closed port too
    EXPECT_EQ(engine().LastSerialError(id), 0);
}

TEST_F(AutomationTest, PollBringsWhatThePeerSentIntoTheBuffer)
{
    LoopbackServer peer(false);
    const qint64 id = connectedTo(peer);
    peer.sendToClient("hello");
    ASSERT_TRUE(pollUntil(id, 5));
    EXPECT_EQ(engine().LookAhead(id), "hello");
    engine().ClearBuffer(id);
    EXPECT_EQ(engine().BytesAvailable(id), 0);
    engine().Disconnect(id);
    // Sent only after the disconnect, with a wait before the poll, so an empty buffer is not just
    // a matter of timing.
    peer.sendToClient("late");
    QTest::qWait(50);
    engine().Poll(id); // a closed port is not read
    EXPECT_EQ(engine().BytesAvailable(id), 0);
}

TEST_F(AutomationTest, BreakIsTheWindowsRecordOfSetAndClear)
{
    winTerm *window = openWindow();
    const qint64 id = idOf(window);
    engine().SetBreak(id, true);
    EXPECT_TRUE(engine().GetBreak(id));
    engine().SetBreak(id, false);
    EXPECT_FALSE(engine().GetBreak(id));
    // Set again so that the disconnect has a break to clear; the record was already false before
    // this.
    engine().SetBreak(id, true);
    engine().Disconnect(id); // closing the connection clears it
    EXPECT_FALSE(engine().GetBreak(id));
}
