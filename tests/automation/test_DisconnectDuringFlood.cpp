// A script disconnects a window again and again while its device floods, capture on: every byte
// the port had read goes to the capture before the port closes, so the capture has no gap.
#include "AutomationFixture.h"
#include "DeviceFolder.h"
#include "PtyPair.h"
#include "TestHelpers.h"

#include "core/TerminalCore.h"
#include "terminal/window/winTerm.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace {

// Byte at of a sequence of 32-bit counters (least significant byte first): a gap anywhere shifts
// every byte after it.
char countingByte(qint64 at)
{
    return char(quint32(at / 4) >> (8 * (at % 4)));
}

QByteArray countingBytes(qint64 from, qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = countingByte(from + i);
    return bytes;
}

// A device that floods the counting sequence from a thread of its own, only while it is let: a
// pause returns once it has stopped writing.
class CountingFlood
{
public:
    explicit CountingFlood(int masterFd)
        : m_fd(masterFd)
        , m_thread([this] { run(); })
    {}
    ~CountingFlood()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    void resume() { setWriting(true); }
    void pause()
    {
        setWriting(false);
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_idle; });
    }
    qint64 written() const { return m_written; }

private:
    void setWriting(bool on)
    {
        {
            std::lock_guard lock(m_mutex);
            m_writing = on;
        }
        m_changed.notify_all();
    }
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_idle = !m_writing;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_writing || m_stop; });
            if (m_stop)
                return;
            m_idle = false;
            lock.unlock();
            writeSome();
            lock.lock();
        }
    }
    void writeSome()
    {
        const QByteArray chunk = countingBytes(m_written, 16 * 1024);
        const ssize_t n = ::write(m_fd, chunk.constData(), size_t(chunk.size()));
        if (n > 0) {
            m_written += n;
            return;
        }
        pollfd p{m_fd, POLLOUT, 0};
        ::poll(&p, 1, 10);
    }

    int m_fd;
    qint64 m_written = 0; // the device's thread only, or while it is paused
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_writing = false;
    bool m_idle = true;
    bool m_stop = false;
    std::thread m_thread;
};

qint64 firstDifference(const QByteArray &a, const QByteArray &b)
{
    const qint64 common = qMin(a.size(), b.size());
    for (qint64 i = 0; i < common; ++i) {
        if (a[i] != b[i])
            return i;
    }
    return a.size() == b.size() ? -1 : common;
}

TEST_F(AutomationTest, DisconnectsDuringAFloodLeaveNoGapInTheCapture)
{
    constexpr int rounds = 200;
    PtyPair pty;
    DeviceFolder devices;
    ASSERT_TRUE(pty.isValid());
    ASSERT_TRUE(devices.plug("ttyTEST0", pty.slavePath()));
    app().GetSerialPorts(false, true);
    winTerm *window = openWindow();
    window->ConnectionTimer()->start(); // the window ticks as it always does
    window->core().settings().connection.PortName = QStringLiteral("ttyTEST0");
    const qint64 id = idOf(window);
    QTemporaryDir dir;
    const QString capture = dir.filePath("capture.bin");
    CountingFlood device(pty.masterFd());
    for (int round = 0; round < rounds; ++round) {
        ASSERT_TRUE(engine().Connect(id)) << round;
        if (round == 0) {
            ASSERT_TRUE(engine().CaptureStart(id, capture));
        }
        device.resume();
        // Disconnected while the flood goes on and the port holds bytes it has read.
        ASSERT_TRUE(pumpUntil(
            [&] {
                return window->core().counters().ByteCountRX >= 64 * 1024 &&
                       window->tPort()->RXBytesAvailable() > 0;
            },
            20000))
            << round;
        device.pause();
        engine().Disconnect(id);
        ASSERT_FALSE(engine().IsConnected(id)) << round;
    }
    engine().CaptureStop(id);
    QFile file(capture);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray captured = file.readAll();
    const QByteArray sent = countingBytes(0, device.written());
    EXPECT_EQ(firstDifference(captured, sent), -1)
        << captured.size() << " bytes captured of " << sent.size() << " sent";
}

} // namespace
