// Devices behind a pty that send their last bytes and hang up (a program that prints and exits,
// an adapter pulled after its last message): what the port had read reaches the view, the
// capture and the counters before the window gives the lost port up, whether its tick or its
// device watch learns of the loss first.
#include "DeviceFolder.h"
#include "PtyPair.h"
#include "TerminalFactory.h"
#include "TestHelpers.h"

#include "app/App.h"
#include "connection/DataConnection.h"
#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "receive/CircularStringBuffer.h"
#include "terminal/toolbar/BetterToolbarButton.h"
#include "terminal/window/WindowCapture.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/WindowToolbar.h"
#include "terminal/window/winTerm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The kernel's buffer between a pty's two sides and its line discipline's: what may still be on
// its way to the port when the device hangs up, and goes with the hang-up.
constexpr qsizetype PtyInFlight = (64 + 4) << 10;
// At the hang-up the kernel empties the line discipline's buffer, from the middle of what is in
// flight, while a read under way still hands over what the pty held behind it.
constexpr qsizetype LineDisciplineBuffer = 4 << 10;

// Empty when the capture is the burst as far as the port could read it: the burst's start, then at
// most one gap, within the last bytes in flight and no longer than the line discipline's buffer,
// and after it bytes that follow each other in the burst. Otherwise what is wrong.
std::string captureFault(const QByteArray &capture, const QByteArray &burst)
{
    const qsizetype common = qMin(capture.size(), burst.size());
    qsizetype prefix = 0;
    while (prefix < common && capture[prefix] == burst[prefix])
        ++prefix;
    const QByteArrayView rest = QByteArrayView(capture).sliced(prefix);
    if (rest.isEmpty())
        return {};
    const std::string where = "after the first " + std::to_string(prefix) + " of " +
                              std::to_string(burst.size()) + " bytes (" +
                              std::to_string(capture.size()) + " captured): ";
    if (prefix < burst.size() - PtyInFlight)
        return where + "out of order or altered before the last bytes in flight";
    // A gap of 1 to LineDisciplineBuffer bytes: the bytes behind it start within that.
    const QByteArrayView behind = QByteArrayView(burst).sliced(prefix + 1);
    const qsizetype at =
        behind.first(qMin(behind.size(), LineDisciplineBuffer - 1 + rest.size())).indexOf(rest);
    if (at < 0)
        return where + "out of order or altered, or a gap longer than the line discipline's buffer";
    return {};
}

// The device's side, on a thread of its own: it sends everything as fast as the pty takes it,
// then hangs up after a pause.
class HangingUpDevice
{
public:
    HangingUpDevice(std::unique_ptr<PtyPair> pty, QByteArray data, int pauseMs)
        : m_pty(std::move(pty))
        , m_data(std::move(data))
        , m_thread([this, pauseMs] { run(pauseMs); })
    {}
    ~HangingUpDevice() { m_thread.join(); }
    bool hungUp() const { return m_hungUp; }
    qsizetype written() const { return m_written; }

private:
    void run(int pauseMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        const int fd = m_pty->masterFd();
        while (m_written < m_data.size() && std::chrono::steady_clock::now() < deadline) {
            const ssize_t n =
                ::write(fd, m_data.constData() + m_written, size_t(m_data.size() - m_written));
            if (n > 0) {
                m_written += n;
                continue;
            }
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 10);
        }
        // The pause counts from when the bytes are the port's to read: a look at the pty's own
        // side waits until the kernel's worker has handed them to the line discipline, which on
        // a busy machine may take longer than the pause.
        pollfd slave{m_pty->slaveFd(), POLLIN, 0};
        ::poll(&slave, 1, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        m_pty->close();
        m_hungUp = true;
    }

    std::unique_ptr<PtyPair> m_pty;
    QByteArray m_data;
    std::atomic<qsizetype> m_written{0};
    std::atomic<bool> m_hungUp{false};
    std::thread m_thread;
};

// Windows on ptys of their own, each capturing to a file, as the user sets them up. The device
// list is a folder of the test's.
class HangUpTest : public ::testing::Test
{
protected:
    winTerm *openWindow()
    {
        winTerm *window = factory.open();
        // Each round brings a new pty; a returning device must not connect by itself.
        window->core().settings().connection.AutoReconnect = false;
        const QString capture = dir.filePath(QStringLiteral("capture%1.txt").arg(windows.size()));
        EXPECT_TRUE(window->capture().StartCapture(capture, false));
        windows.push_back(window);
        return window;
    }

    // Named by its path, or listed among the devices as ttyTEST0.
    std::unique_ptr<PtyPair> connectToNewPty(winTerm *window, bool listed = false)
    {
        auto pty = std::make_unique<PtyPair>();
        EXPECT_TRUE(pty->isValid());
        QString name = pty->slavePath();
        if (listed) {
            name = QStringLiteral("ttyTEST0");
            devices.unplug(name);
            EXPECT_TRUE(devices.plug(name, pty->slavePath()));
            factory.app().GetSerialPorts(false, true);
        }
        window->core().settings().connection.PortName = name;
        window->connection().DoConnect();
        EXPECT_TRUE(window->core().link().PortOpen) << pty->slavePath().toStdString();
        return pty;
    }

    QByteArray captured(winTerm *window)
    {
        window->capture().StopCapture();
        QFile file(dir.filePath(QStringLiteral("capture%1.txt").arg(indexOf(window))));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    qsizetype indexOf(winTerm *window) const
    {
        return std::find(windows.begin(), windows.end(), window) - windows.begin();
    }

    QTemporaryDir dir;
    DeviceFolder devices;
    TerminalFactory factory;
    std::vector<winTerm *> windows;
};

// Whether a thread of this process named name waits (for a device, a lock or time).
bool threadWaits(const QByteArray &name)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name ||
            !stat.open(QIODevice::ReadOnly))
            continue;
        // The state follows the name in parentheses.
        const QByteArray fields = stat.readAll();
        if (fields.mid(fields.lastIndexOf(')') + 2, 1) == "S")
            return true;
    }
    return false;
}

QByteArray lineOf(int round)
{
    return "last line of round " + QByteArray::number(round) + "\r\n";
}

// The port has read the line when the device hangs up (5 ms later is long before the window's
// next tick); the window learns of the loss from its tick, which handles the port's error first,
// or from its device watch, which finds the device gone before any tick.
TEST_F(HangUpTest, ALineReadBeforeAHangUpReachesTheViewAndTheCapture)
{
    enum Handler { Tick, DeviceWatch };
    constexpr int rounds = 100;
    winTerm *window = openWindow();
    window->ConnectionTimer()->stop(); // ticks and looks run by hand
    window->DeviceMonitor()->stop();
    QByteArray all;
    for (int round = 0; round < rounds; ++round) {
        const Handler handler = Handler(round % 2);
        SCOPED_TRACE(testing::Message() << "round " << round << ", handler " << handler);
        std::unique_ptr<PtyPair> pty = connectToNewPty(window, true);
        window->connection().DeviceMonitorAction(false); // the watch knows the device from here
        ASSERT_TRUE(pty->writeMaster(lineOf(round)));
        ASSERT_TRUE(pumpUntil([&] { return window->tPort()->RXBytesAvailable() > 0; }));
        pty->close();
        if (handler == DeviceWatch) {
            window->connection().DeviceMonitorAction(false);
        } else {
            ASSERT_TRUE(pumpUntil([&] { return window->core().link().LastSerialConnectionError; }));
            window->connection().ConnectionTimerAction();
        }
        ASSERT_FALSE(window->core().link().PortOpen);
        EXPECT_TRUE(window->core().link().LostPort);
        all += lineOf(round);
        ASSERT_EQ(window->core().RXBuffer()->Data(), all);
        EXPECT_TRUE(window->dataViews().txtData()->toPlainText().trimmed().endsWith(
            QString::fromLatin1(lineOf(round).trimmed())));
    }
    EXPECT_EQ(captured(window), all);
}

// A device prints a line and hangs up 2 ms later while the window's thread is busy (a long redraw):
// the port reads the line before the hang-up throws it away, and it reaches the view and the
// capture once the window turns to its events again. The kernel keeps nothing the port has not
// read by the hang-up, so a machine too busy to run the port's reader within those 2 ms loses
// some lines, as it would for any reader (up to half with every core wanted seven times over); a
// port that leaves the line to its busy owner for a while loses every one.
TEST_F(HangUpTest, ALineSentJustBeforeAHangUpWhileTheWindowIsBusyIsKept)
{
    constexpr int rounds = 20;
    winTerm *window = openWindow();
    QByteArray kept;
    QList<int> lost;
    for (int round = 0; round < rounds; ++round) {
        std::unique_ptr<PtyPair> pty = connectToNewPty(window);
        // The device speaks once the port's reader waits for it, as on an established line.
        ASSERT_TRUE(pumpUntil([] { return threadWaits("brenvale-reader"); }));
        {
            HangingUpDevice device(std::move(pty), lineOf(round), 2);
            // Busy: the window's thread turns no event until the device is gone.
            while (!device.hungUp())
                std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(pumpUntil([&] { return !window->core().link().PortOpen; }));
        const CircularStringBuffer *received = window->core().RXBuffer();
        if (received && received->Data().endsWith(lineOf(round)))
            kept += lineOf(round);
        else
            lost.append(round);
    }
    EXPECT_LE(lost.size(), rounds * 3 / 4)
        << "lines lost in rounds " << testing::PrintToString(lost);
    const CircularStringBuffer *received = window->core().RXBuffer();
    EXPECT_EQ(received ? received->Data() : QByteArray(), kept);
    EXPECT_EQ(captured(window), kept);
}

// The toolbar follows each connect and hang-up with the same pictures: icons made anew each time
// would bring new pixmaps, which the style keeps in its pixmap cache under new keys at every
// repaint, so that memory grew with every hang-up.
TEST_F(HangUpTest, ReconnectsAfterHangUpsShowTheToolbarsOwnIcons)
{
    winTerm *window = openWindow();
    window->show();
    const QAction *toggle = window->toolbar().toolButton(QStringLiteral("ConnectionToggle"));
    ASSERT_NE(toggle, nullptr);
    std::vector<qint64> shown;
    for (int round = 0; round < 3; ++round) {
        std::unique_ptr<PtyPair> pty = connectToNewPty(window);
        ASSERT_FALSE(toggle->icon().isNull());
        shown.push_back(toggle->icon().cacheKey());
        pty->close();
        ASSERT_TRUE(pumpUntil([&] { return !window->core().link().PortOpen; }));
    }
    for (size_t round = 1; round < shown.size(); ++round)
        EXPECT_EQ(shown[round], shown.front()) << "round " << round;
}

// A burst as fast as the pty takes it, then a hang-up: whatever was still in the pty when it hung
// up is gone with it, but every byte the port had read is captured, in order; the kernel may
// throw away a stretch of the tail and still hand over what came behind it.
TEST_F(HangUpTest, EveryByteOfABurstThePortHadReadIsCaptured)
{
    struct Case
    {
        qsizetype size;
        int pauseMs;
    };
    const Case cases[] = {{200 << 10, 0}, {200 << 10, 5}, {200 << 10, 20},
                          {1 << 20, 0},   {1 << 20, 5},   {1 << 20, 20},
                          {4 << 20, 0},   {4 << 20, 5},   {4 << 20, 20}};
    std::vector<std::unique_ptr<HangingUpDevice>> devices;
    std::vector<QByteArray> bursts;
    for (const Case &c : cases) {
        winTerm *window = openWindow();
        bursts.push_back(randomBytes(c.size, quint32(c.size + c.pauseMs)));
        devices.push_back(
            std::make_unique<HangingUpDevice>(connectToNewPty(window), bursts.back(), c.pauseMs));
    }
    ASSERT_TRUE(pumpUntil(
        [&] {
            for (winTerm *window : windows) {
                if (!devices[size_t(indexOf(window))]->hungUp() || window->core().link().PortOpen)
                    return false;
            }
            return true;
        },
        60000));
    for (winTerm *window : windows) {
        const size_t i = size_t(indexOf(window));
        SCOPED_TRACE(testing::Message()
                     << cases[i].size << " bytes, " << cases[i].pauseMs << " ms");
        const QByteArray capture = captured(window);
        EXPECT_EQ(devices[i]->written(), bursts[i].size());
        EXPECT_GE(capture.size(), bursts[i].size() - PtyInFlight);
        EXPECT_EQ(captureFault(capture, bursts[i]), "");
        EXPECT_EQ(window->core().counters().ByteCountRX, quint64(capture.size()));
    }
}

} // namespace
