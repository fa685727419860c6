#include "connection/DataConnection.h"

#include "PtyPair.h"
#include "TestHelpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

constexpr qsizetype ReadAhead = 1 << 20; // what a port reads ahead of its owner
constexpr int QuietMs = 100;             // a pause this long ends a flood

// Waits without turning the event loop, as a window's thread busy with a long redraw does.
template<typename Done>
bool waitBusy(Done done, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

// A device that sends data as fast as the pty takes it, from a thread of its own; it notes how
// much went in and whether the pty has turned it away since the port's buffer was full.
class DeviceFlood
{
public:
    DeviceFlood(int masterFd, QByteArray data)
        : m_fd(masterFd)
        , m_data(std::move(data))
        , m_thread([this] { run(); })
    {}
    ~DeviceFlood()
    {
        m_stop = true;
        m_thread.join();
    }
    qsizetype written() const { return m_written; }
    bool done() const { return m_written == m_data.size(); }
    int turnedAway() const { return m_turnedAway; }
    // The longest the device went without trying to write, in ms, but for waits for room: its
    // thread waiting for a CPU pauses it as a real device's pause would.
    qint64 longestStallMs() const { return m_longestStallMs; }

private:
    void run()
    {
        QElapsedTimer sinceReturn;
        sinceReturn.start();
        while (!m_stop && m_written < m_data.size()) {
            const qsizetype at = m_written;
            m_longestStallMs = qMax<qint64>(m_longestStallMs, sinceReturn.elapsed());
            const ssize_t n = ::write(m_fd, m_data.constData() + at,
                                      size_t(qMin<qsizetype>(m_data.size() - at, 4096)));
            sinceReturn.restart();
            if (n > 0) {
                m_written = at + n;
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return;
            ++m_turnedAway;
            pollfd p{m_fd, POLLOUT, 0};
            ::poll(&p, 1, 5);
            sinceReturn.restart();
        }
    }

    int m_fd;
    QByteArray m_data;
    std::atomic<qsizetype> m_written{0};
    std::atomic<int> m_turnedAway{0};
    std::atomic<qint64> m_longestStallMs{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class SerialReadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.isValid());
        port.setConnectionType(DataConnection::Serial);
        port.setDevice(pty.slavePath());
        ASSERT_TRUE(port.Connect());
    }

    PtyPair pty;
    DataConnection port;
};

// A window's thread that is busy (a long redraw) does not hold the device up: its bytes are read
// meanwhile, up to the read-ahead, and are all there at the owner's next turn.
TEST_F(SerialReadingTest, TheDeviceIsDrainedWhileTheOwnerIsBusy)
{
    const QByteArray data = randomBytes(768 * 1024, 99);
    {
        DeviceFlood device(pty.masterFd(), data);
        EXPECT_TRUE(waitBusy([&] { return device.done(); }))
            << "the device could send only " << device.written() << " bytes";
        EXPECT_EQ(port.RXBytesAvailable(), 0) << "the owner sees them at its news, not before";
        QSignalSpy received(&port, &DataConnection::DataReceived);
        EXPECT_TRUE(pumpUntil([&] { return port.RXBytesAvailable() == data.size(); }, 10000))
            << port.RXBytesAvailable();
        EXPECT_GE(received.count(), 1);
        pumpUntil([&] { return device.done(); }, 10000); // so that a failed run ends
    }
    EXPECT_TRUE(port.ReadAll() == data);
}

// Read in slices of varied size while a flood goes on: every byte, in order, once. Beyond the
// read-ahead the port stops reading and the pty holds the sender back until the owner reads.
TEST_F(SerialReadingTest, AFullBufferHoldsTheSenderBackAndEveryByteComesInOrder)
{
    const QByteArray data = randomBytes(4 * ReadAhead, 99);
    DeviceFlood device(pty.masterFd(), data);
    ASSERT_TRUE(pumpUntil([&] { return port.readBufferFull(); }, 10000));
    const int turnedAway = device.turnedAway();
    ASSERT_TRUE(pumpUntil([&] { return device.turnedAway() > turnedAway + 2; }, 10000))
        << "a full port must hold the sender back";
    const qsizetype sentWhileFull = device.written();
    EXPECT_EQ(port.RXBytesAvailable(), ReadAhead) << "no more than the read-ahead is held";
    EXPECT_LT(sentWhileFull, ReadAhead + 512 * 1024) << "only the pty's own buffer beyond it";

    QByteArray received = port.LookAhead().left(1000);
    EXPECT_TRUE(received == data.left(1000));
    received.clear();
    const qsizetype slices[] = {1, 7, 4096, 65536, 300000, ReadAhead * 2};
    for (int i = 0; received.size() < data.size(); ++i) {
        received += port.Read(slices[i % std::size(slices)]);
        ASSERT_TRUE(pumpUntil(
            [&] { return port.RXBytesAvailable() > 0 || received.size() == data.size(); }, 10000))
            << "stalled at " << received.size();
    }
    EXPECT_EQ(received.size(), data.size());
    EXPECT_TRUE(received == data);
}

// An owner that polls the port between busy spells, as its tick does, while the reader takes the
// flood: every byte comes once, in order, and nothing stalls.
TEST_F(SerialReadingTest, TheOwnerAndTheReaderReadByTurnsAndKeepEveryByteInOrder)
{
    const QByteArray data = randomBytes(3 * ReadAhead, 7);
    DeviceFlood device(pty.masterFd(), data);
    QByteArray received;
    const qsizetype slices[] = {1, 4096, 100000, ReadAhead};
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; received.size() < data.size(); ++round) {
        ASSERT_LT(clock.elapsed(), 60000) << "stalled at " << received.size();
        for (int i = 0; i < 5; ++i) {
            port.Poll();
            received += port.Read(slices[(round + i) % std::size(slices)]);
        }
        if (round % 3 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(15)); // busy: the reader's turn
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_EQ(received.size(), data.size());
    EXPECT_TRUE(received == data);
}

// While the reader takes a flood, the owner's thread hears of new bytes a few times in each few
// milliseconds, not after every read of a few kilobytes: each news wakes it.
TEST_F(SerialReadingTest, DuringAFloodTheOwnerHearsOfManyReadsAtOnce)
{
    const QByteArray data = randomBytes(8 * ReadAhead, 3);
    QByteArray received;
    int news = 0;
    QObject::connect(&port, &DataConnection::DataReceived, &port, [&] {
        ++news;
        received += port.ReadAll();
    });
    DeviceFlood device(pty.masterFd(), data);
    // Busy at first, so that the reader takes the flood over.
    ASSERT_TRUE(waitBusy([&] { return device.written() > ReadAhead / 2; }));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(pumpUntil([&] { return received.size() == data.size(); }, 60000))
        << received.size();
    EXPECT_TRUE(received == data);
    // Told after every read, a flood of this speed brings several news a millisecond.
    EXPECT_LE(news, 8 * clock.elapsed() + 50) << news << " news in " << clock.elapsed() << " ms";
}

// An owner that reads only what is due, as a window between its ticks: a flood that filled the
// read-ahead is due whenever the buffer is full and, once it pauses, for what is left. What a
// flood brings below the read-ahead waits for the owner's own look.
TEST_F(SerialReadingTest, AFloodThatFilledTheBufferIsDueWhenItPausesAndASmallerOneWaits)
{
    const QByteArray small = randomBytes(ReadAhead / 2, 5);
    {
        DeviceFlood device(pty.masterFd(), small);
        // Busy meanwhile, so that the reader takes it over.
        ASSERT_TRUE(waitBusy([&] { return device.done(); }));
        ASSERT_TRUE(pumpUntil([&] { return port.RXBytesAvailable() == small.size(); }, 10000));
        EXPECT_FALSE(pumpUntil([&] { return port.readAheadDue(); }, 200));
    }
    EXPECT_TRUE(port.ReadAll() == small);

    // An owner that takes a full buffer only after a long redraw has not seen the flood pause:
    // it goes on while the buffer waits, and its tail is due as it pauses.
    for (const int busyMs : {0, 3 * QuietMs / 2}) {
        SCOPED_TRACE(busyMs);
        const QByteArray data = randomBytes(2 * ReadAhead + ReadAhead / 3 + 12345, 11 + busyMs);
        QByteArray received;
        const QMetaObject::Connection taking =
            QObject::connect(&port, &DataConnection::DataReceived, &port, [&] {
                if (!port.readAheadDue())
                    return;
                if (port.readBufferFull())
                    std::this_thread::sleep_for(std::chrono::milliseconds(busyMs));
                received += port.ReadAll();
            });
        DeviceFlood device(pty.masterFd(), data);
        const auto allIn = [&] { return received.size() == data.size(); };
        // A device thread that waited for a CPU as long as a flood's quiet did pause the flood:
        // what it sent after is a smaller flood of its own, which waits for the owner's look.
        pumpUntil([&] { return allIn() || (device.done() && device.longestStallMs() >= QuietMs); },
                  60000);
        if (!allIn() && device.longestStallMs() >= QuietMs) {
            pumpUntil([&] { return received.size() + port.RXBytesAvailable() == data.size(); });
            received += port.ReadAll();
        }
        EXPECT_TRUE(allIn()) << received.size() << " of " << data.size() << ", the device stalled "
                             << device.longestStallMs() << " ms at most";
        EXPECT_TRUE(received == data);
        EXPECT_FALSE(port.readAheadDue());
        QObject::disconnect(taking);
    }
}

// Closing never waits for the reader: not while it waits for bytes, not while a flood goes on,
// not while its buffer is full; after it no news comes, and the device can be opened again.
TEST_F(SerialReadingTest, CloseStopsTheReaderAtOnceInEveryState)
{
    enum State { Waiting, Flooding, Full };
    for (State state : {Waiting, Flooding, Full}) {
        SCOPED_TRACE(int(state));
        std::unique_ptr<DeviceFlood> device;
        if (state != Waiting)
            device = std::make_unique<DeviceFlood>(pty.masterFd(), randomBytes(3 * ReadAhead, 99));
        if (state == Flooding) {
            ASSERT_TRUE(pumpUntil([&] { return port.RXBytesAvailable() > 0; }, 10000));
        } else if (state == Full) {
            ASSERT_TRUE(pumpUntil([&] { return port.readBufferFull(); }, 10000));
        }
        QSignalSpy received(&port, &DataConnection::DataReceived);
        QElapsedTimer clock;
        clock.start();
        port.Close();
        EXPECT_LT(clock.elapsed(), 500) << "a reader waiting out a time-out";
        EXPECT_EQ(port.RXBytesAvailable(), 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(received.count(), 0) << "no news after the close";
        device.reset();
        ::tcflush(pty.masterFd(), TCIOFLUSH);
        ASSERT_TRUE(port.Connect()) << "the device is free again";
    }
}

// An owner may close the port in the middle of a flood from its own handler of the news.
TEST_F(SerialReadingTest, ClosingFromTheNewsHandlerDuringAFloodIsSafe)
{
    DeviceFlood device(pty.masterFd(), randomBytes(2 * ReadAhead, 99));
    int news = 0;
    QObject::connect(&port, &DataConnection::DataReceived, &port, [&] {
        ++news;
        port.ReadAll();
        if (news == 3)
            port.Close();
    });
    ASSERT_TRUE(pumpUntil([&] { return !port.isOpen(); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(news, 3);
}

// A device that sends its last bytes and goes away: the bytes are heard of, then its end, once.
TEST_F(SerialReadingTest, BytesBeforeAHangUpComeFirstAndTheHangUpIsReportedOnce)
{
    QStringList events;
    QByteArray received;
    QObject::connect(&port, &DataConnection::DataReceived, &port, [&] {
        received += port.ReadAll();
        events << QStringLiteral("data");
    });
    QObject::connect(&port, &DataConnection::Error, &port,
                     [&](int code) { events << QStringLiteral("error %1").arg(code); });
    ASSERT_TRUE(pty.writeMaster("last words"));
    ASSERT_TRUE(
        pumpUntil([&] { return port.RXBytesAvailable() > 0 || !received.isEmpty(); }, 10000));
    pty.close();
    ASSERT_TRUE(pumpUntil([&] { return events.contains(QStringLiteral("error 55")); }, 10000));
    port.Poll();
    QCoreApplication::processEvents();
    EXPECT_EQ(received, "last words");
    EXPECT_EQ(events.count(QStringLiteral("error 55")), 1) << events.join(", ").toStdString();
    EXPECT_EQ(events.last(), QStringLiteral("error 55"));
    EXPECT_TRUE(port.isOpen()) << "the owner closes";
}

// Discarding drops what was read ahead and what the driver held; later bytes still come.
TEST_F(SerialReadingTest, DiscardDropsWhatWasReadAheadAndLaterBytesStillCome)
{
    ASSERT_TRUE(pty.writeMaster("old bytes"));
    ASSERT_TRUE(pumpUntil([&] { return port.RXBytesAvailable() == 9; }, 10000));
    EXPECT_TRUE(port.discardBuffers());
    EXPECT_EQ(port.RXBytesAvailable(), 0);
    ASSERT_TRUE(pty.writeMaster("new"));
    ASSERT_TRUE(pumpUntil([&] { return port.RXBytesAvailable() == 3; }, 10000));
    EXPECT_EQ(port.ReadAll(), "new");
}

} // namespace
