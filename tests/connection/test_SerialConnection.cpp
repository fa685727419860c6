/*
 * Runs DataConnection against a pseudo-terminal: the connection opens the slave side while the
 * test plays the device on the master side. The tests cover opening, moving data under back
 * pressure, reported error codes, terminal flags and modem lines. Settings are given first and
 * take effect on Connect or Reset, and signals are collected by spies while the event loop is
 * pumped. Where a pseudo-terminal has no such hardware, a fake line driver shared with the
 * connection supplies the line states, counts and failures.
 */
#include "connection/DataConnection.h"

#include "FakeSerialLines.h"
#include "PtyPair.h"
#include "TestHelpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <termios.h>

#include <gtest/gtest.h>

namespace {

using Platform::SerialPort;

// Takes the first argument of each recorded emission, in the order emitted, so a comparison checks
// the codes, their order and their number at once.
QList<int> errorCodes(const QSignalSpy &spy)
{
    QList<int> codes;
    for (const QList<QVariant> &args : spy)
        codes << args.at(0).toInt();
    return codes;
}

class SerialConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.isValid());
        port.setConnectionType(DataConnection::Serial);
        port.setDevice(pty.slavePath());
    }

    void streamFromReadyToWrite(qsizetype piece);

    // Members are destroyed in reverse order, so the connection goes before the pair whose slave
    // it has open.
    PtyPair pty;
    DataConnection port;
};

TEST_F(SerialConnectionTest, OpensWithStandardAndCustomRates)
{
    const struct
    {
        // Values 0 to 15 are codes, so 8 opens at 9600; 31250 is no code and is taken as the rate
        // itself.
        int value; // a rate code or a plain rate
        int rate;
    } cases[] = {{8, 9600},      {14, 115200},     {0, 300},
                 {31250, 31250}, {250000, 250000}, {1000000, 1000000}};
    for (const auto &c : cases) {
        port.setBaud(c.value);
        ASSERT_TRUE(port.Connect()) << c.value << " error " << port.SerialErrorCode();
        EXPECT_EQ(port.deviceBaudRate(), c.rate);
        port.Close();
        EXPECT_FALSE(port.isOpen());
    }
}

TEST_F(SerialConnectionTest, MovesAMegabyteEachWayByteForByte)
{
    ASSERT_TRUE(port.Connect());
    QByteArray received;
    QObject::connect(&port, &DataConnection::DataReceived, [&] { received += port.ReadAll(); });
    const QByteArray toProgram = randomBytes(1 << 20, 1234);
    ASSERT_TRUE(pty.writeMaster(toProgram, 20000));
    ASSERT_TRUE(pumpUntil([&] { return received.size() >= toProgram.size(); }, 20000));
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both megabytes.
    EXPECT_TRUE(received == toProgram);

    // Base64 turns 3 bytes into 4 characters: 1048583 random bytes become 1398112 characters,
    // enough to cut exactly 1048576 from.
    const QByteArray toDevice = randomBytes((1 << 20) + 7, 1234).toBase64().left(1 << 20);
    port.Write(toDevice);
    const QByteArray atDevice = pty.readMaster(toDevice.size(), 20000);
    EXPECT_EQ(atDevice.size(), toDevice.size());
    EXPECT_TRUE(atDevice == toDevice);
    EXPECT_EQ(port.TXBytesLeftToSend(), 0);
}

// A stream's write takes what the driver has room for and queues nothing: a full device takes
// nothing until it has room again, which the connection announces; earlier queued output goes
// first; the order of the bytes never changes.
TEST_F(SerialConnectionTest, WriteSomeTakesWhatTheDriverHasRoomForAndSaysWhenThereIsMore)
{
    ASSERT_TRUE(port.Connect());
    QSignalSpy ready(&port, &DataConnection::ReadyToWrite);
    const QByteArray data = randomBytes(4 << 20, 1234);
    qint64 sent = 0;
    // Nobody reads the master here, so the loop ends when the driver takes nothing. A short take
    // is no end yet; the next round offers the rest.
    while (sent < data.size()) {
        const qint64 taken = port.WriteSome(data.constData() + sent, data.size() - sent);
        ASSERT_GE(taken, 0);
        if (taken == 0)
            break;
        sent += taken;
    }
    ASSERT_GT(sent, 0);
    ASSERT_LT(sent, data.size()) << "nobody reads: the device fills up";
    EXPECT_EQ(port.TXBytesLeftToSend(), 0) << "nothing waits in the connection itself";
    QByteArray atDevice;
    while (sent < data.size()) {
        const int before = ready.count(); // reading pumps events: the signal may come meanwhile
        atDevice += pty.readMaster(64 * 1024, 100);
        ASSERT_TRUE(pumpUntil([&] { return ready.count() > before; }, 5000));
        const qint64 taken = port.WriteSome(data.constData() + sent, data.size() - sent);
        ASSERT_GE(taken, 0);
        // A take of 0 is allowed here: the loop then reads more and waits for the next signal.
        sent += taken;
    }
    // All bytes have been accepted by now, but the last of them still sit in the driver and have
    // to be read out before comparing.
    atDevice += pty.readMaster(data.size() - atDevice.size(), 20000);
    EXPECT_TRUE(atDevice == data);

    // Fill the device again, so that a plain write has to wait in the connection.
    QByteArray full;
    const QByteArray block(4096, 'f');
    // The last accepted block may be cut, so only the part taken is recorded; the drain below then
    // knows the exact count, plus 6 for "queued".
    for (qint64 taken; (taken = port.WriteSome(block.constData(), block.size())) > 0;)
        full += block.left(taken);
    port.Write("queued");
    EXPECT_EQ(port.WriteSome("next", 4), 0) << "queued output leaves first";
    const QByteArray drained = pty.readMaster(full.size() + 6, 5000);
    EXPECT_TRUE(drained == full + "queued");
    bool written = false;
    // Once the four bytes are taken, written stays true and short-circuits the call, so evaluating
    // the condition again cannot send "next" twice.
    ASSERT_TRUE(pumpUntil([&] { return written = written || port.WriteSome("next", 4) == 4; }));
    EXPECT_EQ(pty.readMaster(4, 5000), "next");
    port.Close();
    // A closed connection answers -1, which sets it apart from the 0 of a full driver.
    EXPECT_EQ(port.WriteSome("x", 1), -1);
}

// A stream writes from inside ReadyToWrite, as the transmit path does: what a full driver left
// of a piece waits in the connection, the stream asks again, and everything arrives once, in
// order, without the stream stalling.
TEST_F(SerialConnectionTest, WriterAnsweringInsideReadyToWriteMovesEverythingInOrder)
{
    // A piece that divides the driver's room is refused whole; one that does not gets cut.
    for (const qsizetype piece : {qsizetype(512), qsizetype(1000)}) {
        SCOPED_TRACE(piece);
        streamFromReadyToWrite(piece);
        // A fatal failure inside the helper returns only from the helper, so the loop has to stop
        // itself before running the next size on a port left in an unknown state.
        if (HasFatalFailure())
            return;
    }
}

// Sends 2 MiB in pieces through a callback that runs once by hand and then on each ReadyToWrite,
// while the master side is being read. It counts how often the driver cut or refused a piece, to
// prove that the full-driver paths really ran.
void SerialConnectionTest::streamFromReadyToWrite(qsizetype Piece)
{
    ASSERT_TRUE(port.Connect());
    const QByteArray data = randomBytes(2 << 20, 1234);
    qsizetype sent = 0;
    int cut = 0, refused = 0;
    const auto feed = [&] {
        while (sent < data.size()) {
            const qsizetype piece = qMin(Piece, data.size() - sent);
            const qint64 taken = port.WriteSome(data.constData() + sent, piece);
            ASSERT_GE(taken, 0);
            if (taken == piece) {
                sent += taken;
                continue;
            }
            if (taken > 0) {
                ++cut;
                // With a piece of 1000 of which 600 were taken, the other 400 are queued and sent
                // moves on by 1000. Offering those 400 again as well would send them twice.
                port.Write(data.mid(sent + taken, piece - taken));
                sent += piece;
            } else {
                // Nothing was taken, so sent stays where it is and the same piece is offered at
                // the next signal.
                ++refused;
            }
            // After a cut or a refusal the stream stops until ReadyToWrite calls it again; looping
            // on would only meet a full driver.
            return;
        }
    };
    const auto connection = QObject::connect(&port, &DataConnection::ReadyToWrite, &port, feed);
    // The first call fills the driver, which is what makes a later ReadyToWrite due.
    feed();
    const QByteArray atDevice = pty.readMaster(data.size(), 20000);
    // The callback refers to locals of this method while the port outlives it, so it has to be
    // disconnected before returning.
    QObject::disconnect(connection);
    port.Close();
    EXPECT_EQ(atDevice.size(), data.size());
    EXPECT_TRUE(atDevice == data);
    EXPECT_GT(cut + refused, 10) << "the driver was full many times";
}

TEST_F(SerialConnectionTest, LooksAheadReadsFlushesAndCloses)
{
    ASSERT_TRUE(port.Connect());
    QSignalSpy data(&port, &DataConnection::DataReceived);
    EXPECT_TRUE(port.EndOfFile());
    ASSERT_TRUE(pty.writeMaster("hello"));
    ASSERT_TRUE(pumpUntil([&] { return port.RXBytesAvailable() == 5; }));
    // The five bytes may arrive in more than one portion, so only the least number of signals is
    // certain.
    EXPECT_GE(data.count(), 1);
    EXPECT_EQ(port.LookAhead(), "hello");
    EXPECT_EQ(port.Read(2), "he");
    EXPECT_EQ(port.LookAhead(), "llo");
    EXPECT_FALSE(port.EndOfFile());
    // Asking for more than is there returns what is left instead of waiting for 100 bytes.
    EXPECT_EQ(port.Read(100), "llo");
    EXPECT_TRUE(port.EndOfFile());

    port.Write("abc");
    port.Flush();
    port.XmitWait();
    EXPECT_EQ(pty.readMaster(3), "abc");

    port.Close();
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(port.Connect()) << "the lock went with the close";
}

TEST_F(SerialConnectionTest, PollReadsWithoutTheEventLoop)
{
    ASSERT_TRUE(port.Connect());
    QSignalSpy data(&port, &DataConnection::DataReceived);
    ASSERT_TRUE(pty.writeMaster("xyz"));
    QElapsedTimer clock;
    clock.start();
    // The test runs no event loop of its own here; Poll has to bring the bytes in and raise
    // DataReceived. The time limit ends the loop if they never come, and the check below then
    // fails.
    while (port.RXBytesAvailable() < 3 && clock.elapsed() < 2000)
        port.Poll();
    EXPECT_EQ(port.ReadAll(), "xyz");
    EXPECT_EQ(data.count(), 1);
}

TEST_F(SerialConnectionTest, SecondOpenOfTheDeviceIsAccessDenied)
{
    ASSERT_TRUE(port.Connect());
    DataConnection other;
    other.setDevice(pty.slavePath());
    EXPECT_FALSE(other.Connect());
    EXPECT_EQ(other.SerialErrorCode(), 100);
    EXPECT_FALSE(other.isOpen());
    port.Close();
    // The refused connection stays usable: once the first one lets the device go, the same object
    // opens it.
    EXPECT_TRUE(other.Connect());
}

TEST_F(SerialConnectionTest, RateBelowOneIsInvalidOptions)
{
    port.setBaudRate(0);
    EXPECT_FALSE(port.Connect());
    EXPECT_EQ(port.SerialErrorCode(), 102);
    EXPECT_FALSE(port.isOpen());
    port.setBaudRate(9600);
    ASSERT_TRUE(port.Connect());
    QSignalSpy errors(&port, &DataConnection::Error);
    port.setBaudRate(-5);
    // The device is already open at 9600. Refusing the new rate must leave it running at the old
    // one, not half changed.
    EXPECT_FALSE(port.Reset());
    EXPECT_EQ(errorCodes(errors), QList<int>{102});
    EXPECT_EQ(port.deviceBaudRate(), 9600);
}

TEST_F(SerialConnectionTest, MissingDeviceIsPortNotFound)
{
    for (const char *name : {"/dev/brenvale-no-such-port", "ttyBrenvaleNoSuchPort", ""}) {
        // A new object each round keeps a code left by the previous name from passing for this
        // one's.
        DataConnection missing;
        missing.setDevice(QString::fromUtf8(name));
        EXPECT_FALSE(missing.Connect());
        EXPECT_EQ(missing.SerialErrorCode(), 101) << name;
    }
}

TEST_F(SerialConnectionTest, LineIoctlsOnAPtyGiveCode25AndLeaveItOpen)
{
    ASSERT_TRUE(port.Connect());
    QSignalSpy errors(&port, &DataConnection::Error);
    EXPECT_FALSE(port.GetCTS());
    EXPECT_FALSE(port.GetDSR());
    EXPECT_FALSE(port.GetDCD());
    EXPECT_FALSE(port.GetRI());
    // Setting RTS only stores the wish; Reset applies it. The five reports are therefore one from
    // each of the four reads and one from Reset.
    port.setRTS(false);
    EXPECT_FALSE(port.Reset());
    EXPECT_EQ(port.SerialErrorCode(), 25);
    EXPECT_EQ(errorCodes(errors), (QList<int>{25, 25, 25, 25, 25}));
    EXPECT_TRUE(port.isOpen());
    ASSERT_TRUE(pty.writeMaster("still"));
    EXPECT_TRUE(pumpUntil([&] { return port.RXBytesAvailable() == 5; }));
}

TEST_F(SerialConnectionTest, DeviceHangUpIsDeviceGone)
{
    ASSERT_TRUE(port.Connect());
    QSignalSpy errors(&port, &DataConnection::Error);
    pty.close();
    ASSERT_TRUE(pumpUntil([&] { return errors.count() > 0; }));
    EXPECT_EQ(errors.at(0).at(0).toInt(), 55);
    // Lets events still pending from the hang-up run, so that a second report would be counted
    // before the write and the poll try to provoke another.
    QCoreApplication::processEvents();
    port.Write("into the void");
    port.Poll();
    EXPECT_EQ(errors.count(), 1) << "one report, no flood";
    port.Close();
    EXPECT_FALSE(port.isOpen());
}

// Walks 4 sizes, 5 parities, 2 stop settings and 8 flow combinations, 320 in all, and checks the
// computed flags without any device.
TEST(SerialLines, EveryFramingAndFlowCombinationMapsToTermios)
{
    const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    // The starting flags hold values the result must not inherit, such as CS7, PARENB and HUPCL,
    // so a flag that is only ever added and never cleared shows up.
    Platform::TermiosFlags cooked{ICRNL | IXANY | BRKINT, OPOST, CS7 | PARENB | HUPCL,
                                  ICANON | ECHO | ISIG};
    for (int bits = SerialPort::Data5; bits <= SerialPort::Data8; ++bits) {
        for (int parity = SerialPort::ParityNone; parity <= SerialPort::ParityMark; ++parity) {
            for (int stop = SerialPort::StopBits1; stop <= SerialPort::StopBits2; ++stop) {
                for (int flow = 0; flow < 8; ++flow) {
                    Platform::SerialSettings s;
                    // The loop value 0 to 3 is an index into sizes, while the settings want the
                    // real count: 3 becomes 8 and expects CS8.
                    s.dataBits = 5 + bits;
                    s.parity = parity;
                    s.stopBits = stop;
                    // Each bit of flow is one switch, so 5 means CTS flow control with hang-up on
                    // close and no XON.
                    s.flowCTS = flow & 1;
                    s.flowXON = flow & 2;
                    s.hangUpOnClose = flow & 4;
                    const Platform::TermiosFlags t = Platform::SerialLines::termiosFlags(s, cooked);
                    SCOPED_TRACE(testing::Message() << bits << parity << stop << flow);
                    EXPECT_EQ(t.cflag & CSIZE, sizes[bits]);
                    EXPECT_EQ(bool(t.cflag & PARENB), parity != 0);
                    // Values 1 and 4 set PARODD, 3 and 4 set CMSPAR. With CMSPAR the parity bit is
                    // fixed: 1 with PARODD (value 4), 0 without it (value 3).
                    EXPECT_EQ(bool(t.cflag & PARODD), parity == 1 || parity == 4);
                    EXPECT_EQ(bool(t.cflag & CMSPAR), parity >= 3);
                    EXPECT_EQ(bool(t.iflag & INPCK), parity != 0);
                    EXPECT_EQ(bool(t.cflag & CSTOPB), stop != 0);
                    // t was computed before this change, so the checks below still see the stop
                    // setting of the loop.
                    s.stopBits = -1; // the code whose text is "0": one stop bit
                    EXPECT_FALSE(Platform::SerialLines::termiosFlags(s, cooked).cflag & CSTOPB);
                    EXPECT_EQ(bool(t.cflag & CRTSCTS), bool(flow & 1));
                    EXPECT_EQ(bool(t.iflag & IXON), bool(flow & 2));
                    EXPECT_EQ(bool(t.iflag & IXOFF), bool(flow & 2));
                    EXPECT_EQ(bool(t.cflag & HUPCL), bool(flow & 4));
                    // CREAD switches the receiver on and CLOCAL ignores the carrier line; both
                    // have to be set in each combination.
                    EXPECT_EQ(t.cflag & (CREAD | CLOCAL), tcflag_t(CREAD | CLOCAL));
                    EXPECT_FALSE(t.iflag & (ICRNL | IXANY | BRKINT));
                    EXPECT_FALSE(t.oflag & OPOST);
                    EXPECT_FALSE(t.lflag & (ICANON | ECHO | ISIG));
                }
            }
        }
    }
}

TEST_F(SerialConnectionTest, FramingAndFlowReachTheTty)
{
    // A pty forces 8 bits without parity; what it keeps must be what was asked.
    port.setStopBits(SerialPort::StopBits2);
    port.setFlowControlCTS(true);
    port.setFlowControlXON(true);
    ASSERT_TRUE(port.Connect());
    termios t{};
    // Terminal settings belong to the tty and not to a descriptor, so the pair's own slave
    // descriptor shows what the connection set through its own.
    ASSERT_EQ(tcgetattr(pty.slaveFd(), &t), 0);
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_cflag & CRTSCTS);
    EXPECT_TRUE(t.c_iflag & IXON);
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
    port.setStopBits(SerialPort::StopBits1);
    port.setFlowControlCTS(false);
    port.setFlowControlXON(false);
    // The result is left unchecked because Reset can return false on a pseudo-terminal, which has
    // no modem lines to set; the framing and flow flags have to be in force all the same.
    port.Reset();
    ASSERT_EQ(tcgetattr(pty.slaveFd(), &t), 0);
    EXPECT_FALSE(t.c_cflag & CSTOPB);
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
    EXPECT_FALSE(t.c_iflag & IXON);
}

TEST_F(SerialConnectionTest, LeaveDTROnCloseClearsHangUp)
{
    ASSERT_TRUE(port.Connect());
    termios t{};
    ASSERT_EQ(tcgetattr(pty.slaveFd(), &t), 0);
    // HUPCL makes the kernel lower the modem lines at the last close. LeaveDTROnClose has to clear
    // it on the open device at once, without a Reset.
    EXPECT_TRUE(t.c_cflag & HUPCL);
    port.LeaveDTROnClose();
    ASSERT_EQ(tcgetattr(pty.slaveFd(), &t), 0);
    EXPECT_FALSE(t.c_cflag & HUPCL);
}

// The fake plays what a pty cannot: modem lines, break and the driver's error counts.
class FakeLinesTest : public SerialConnectionTest
{
protected:
    void SetUp() override
    {
        SerialConnectionTest::SetUp();
        // The fake goes in before a test connects, so the opening already uses it. The test keeps
        // its own pointer to the same object to change inputs and read back calls.
        port.setLineDriver(lines);
    }
    std::shared_ptr<FakeSerialLines> lines = std::make_shared<FakeSerialLines>();
};

TEST_F(FakeLinesTest, ModemLinesAreSetAndRead)
{
    port.setDTR(false);
    port.setRTS(true);
    ASSERT_TRUE(port.Connect());
    EXPECT_EQ(lines->outputs, int(Platform::LineRTS));
    port.setDTR(true);
    EXPECT_EQ(lines->outputs, int(Platform::LineRTS)) << "outputs change on Reset";
    EXPECT_TRUE(port.Reset());
    EXPECT_EQ(lines->outputs, Platform::LineRTS | Platform::LineDTR);

    const struct
    {
        int inputs;
        bool cts, dsr, dcd, ri;
    } cases[] = {{0, false, false, false, false},
                 {Platform::LineCTS, true, false, false, false},
                 {Platform::LineDSR | Platform::LineRI, false, true, false, true},
                 {Platform::LineDCD, false, false, true, false},
                 {Platform::LineCTS | Platform::LineDSR | Platform::LineDCD | Platform::LineRI,
                  true, true, true, true}};
    for (const auto &c : cases) {
        // The connection is not told of the change; each getter has to fetch the lines anew and
        // pick out its own bit.
        lines->inputs = c.inputs;
        EXPECT_EQ(port.GetCTS(), c.cts) << c.inputs;
        EXPECT_EQ(port.GetDSR(), c.dsr) << c.inputs;
        EXPECT_EQ(port.GetDCD(), c.dcd) << c.inputs;
        EXPECT_EQ(port.GetRI(), c.ri) << c.inputs;
    }
}

TEST_F(FakeLinesTest, LineChangesAreReportedWhenAsked)
{
    ASSERT_TRUE(port.Connect());
    QSignalSpy changes(&port, &DataConnection::LineStateChanged);
    lines->inputs = Platform::LineCTS;
    port.Poll();
    EXPECT_EQ(changes.count(), 0) << "not asked yet";
    port.RequestLineChangeNotification(true);
    // This poll leaves CTS as the known state. The next finds CTS and DSR and reports only the
    // difference, DSR; the one after finds no change and stays silent.
    port.Poll();
    lines->inputs = Platform::LineCTS | Platform::LineDSR;
    port.Poll();
    port.Poll();
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toInt(), int(Platform::LineDSR));
}

// The lamps' poll asks the modem lines on every tick. A device that answers it has none (a
// pseudo-terminal: ENOTTY) is told once and then left alone until it is opened anew; a device that
// fails for another reason, or answers, is asked every time; direct asks always reach the device.
TEST_F(FakeLinesTest, PollStopsAskingADeviceWithoutModemLinesUntilItOpensAgain)
{
    const struct
    {
        int failWith;
        int asks;   // modem-line calls made by five lamp reads and five polls
        // Five reads and five polls make 10 asks when each reaches the device. With EIO only the
        // five reads report, hence 5 errors; with ENOTTY or EINVAL the first read asks and
        // reports, and the other nine calls stay away.
        int errors; // failures reported by them (the poll itself reports none)
    } cases[] = {{ENOTTY, 1, 1}, {EINVAL, 1, 1}, {EIO, 10, 5}, {0, 10, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.failWith);
        lines->failWith = c.failWith;
        ASSERT_TRUE(port.Connect());
        port.RequestLineChangeNotification(true);
        QSignalSpy errors(&port, &DataConnection::Error);
        // Drops the calls made while opening and asking for notification, so that only those of
        // the loop are counted.
        lines->calls.clear();
        for (int i = 0; i < 5; ++i) {
            // Starts at a value no line state has, so the check below proves that a failed read
            // writes 0 instead of leaving the variable alone.
            int state = -1;
            EXPECT_EQ(port.readLines(&state), c.failWith == 0);
            if (c.failWith) {
                EXPECT_EQ(state, 0);
            }
            port.Poll();
        }
        EXPECT_EQ(lines->calls.count(QStringLiteral("modemLines")), c.asks);
        EXPECT_EQ(errors.count(), c.errors);
        lines->calls.clear();
        EXPECT_FALSE(port.GetCTS());
        EXPECT_EQ(lines->calls.count(QStringLiteral("modemLines")), 1) << "a direct ask";
        port.Close();
    }
    // The device has no lines at first and gains them between two openings, so a verdict kept from
    // the first opening would make the second read fail.
    lines->failWith = ENOTTY;
    ASSERT_TRUE(port.Connect());
    int state = 0;
    port.readLines(&state);
    port.Close();
    lines->failWith = 0;
    lines->inputs = Platform::LineCTS;
    ASSERT_TRUE(port.Connect());
    EXPECT_TRUE(port.readLines(&state)) << "opened anew, the device is asked again";
    EXPECT_TRUE(state & Platform::LineCTS);
}

TEST_F(FakeLinesTest, BreakOnAndOffOnlyOnSerial)
{
    ASSERT_TRUE(port.Connect());
    port.SetBreak();
    EXPECT_TRUE(lines->breakOn);
    port.ClearBreak();
    EXPECT_FALSE(lines->breakOn);
    for (auto type : {DataConnection::TCP, DataConnection::Null}) {
        // The kind changes while the serial device stays open, so an empty call list shows that
        // the kind alone decides whether these methods reach the driver.
        port.setConnectionType(type);
        lines->calls.clear();
        port.SetBreak();
        port.ClearBreak();
        port.LeaveDTROnClose();
        port.XmitWait();
        EXPECT_TRUE(lines->calls.isEmpty()) << lines->calls.join(", ").toStdString();
        EXPECT_TRUE(port.isOpen()) << "changing the kind closes nothing";
    }
}

TEST_F(FakeLinesTest, BreakAndFramingCountsRaiseErrorsOthersAreCounted)
{
    lines->counts.breaks = 4; // counts from before the open are no news
    ASSERT_TRUE(port.Connect());
    QSignalSpy errors(&port, &DataConnection::Error);
    port.Poll();
    EXPECT_TRUE(errors.isEmpty());

    lines->counts.breaks = 5;
    port.Poll();
    // Framing errors rise to 2 in one step and still raise 104 once; parity and overrun raise
    // nothing and appear only in errorCounts.
    lines->counts.framing = 2;
    lines->counts.parity = 3;
    lines->counts.overrun = 1;
    ASSERT_TRUE(pty.writeMaster("x")); // found with arriving data too
    ASSERT_TRUE(pumpUntil([&] { return errors.count() >= 2; }));
    // Another poll with unchanged counts must not report the same errors again.
    port.Poll();
    EXPECT_EQ(errorCodes(errors), (QList<int>{103, 104}));
    EXPECT_EQ(port.errorCounts().parity, 3);
    EXPECT_EQ(port.errorCounts().overrun, 1);
    EXPECT_TRUE(port.isOpen());
}

TEST_F(FakeLinesTest, FailingLineDriverGivesItsCode)
{
    ASSERT_TRUE(port.Connect());
    QSignalSpy errors(&port, &DataConnection::Error);
    // The driver fails only after the opening, so both errors come from the calls below: EIO on a
    // line operation gives 55, and GetCTS also returns false.
    lines->failWith = EIO;
    port.SetBreak();
    EXPECT_FALSE(port.GetCTS());
    EXPECT_EQ(errorCodes(errors), (QList<int>{55, 55}));
}

} // namespace
