// How a window's receive ends, against the real tools on a pty and over TCP: the result is the one
// the end brought (the user's Cancel, the sender's cancel, a failure, a disk that fills), it is
// read at once and before the sender is told, and whatever the line does after it (nothing, a
// device printing, a close, a Disconnect, a flood) changes nothing of it; the clean-up after it
// is short, and what the device says after that is shown and captured.
#include "../terminal/ConnectFixture.h"
#include "FileBytes.h"
#include "FileSizeLimit.h"
#include "LineDevice.h"
#include "LiveWait.h"
#include "LoopbackLine.h"
#include "LrzszProcess.h"
#include "TransferReports.h"

#include "terminal/window/WindowCapture.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowTransfer.h"
#include "transfer/FileTransferState.h"
#include "transfer/multiModem.h"
#include "windows/transfer/WinFileXferProgress.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>

#include <ostream>

#include <unistd.h>

namespace {

enum class Line { Pty, Tcp };
enum class End { UserCancel, PeerCancel, Failure, DiskFull };
enum class After { Quiet, Prints, Close, Disconnect, Flood };
using Clock = LineDevice::Clock;

// The clean-up after a transfer takes two seconds at most; what comes later is the device's.
constexpr auto CleanUpBound = std::chrono::milliseconds(2300);
// How soon the result of a cancel must read final: at once, with room for a busy machine.
constexpr auto ResultWithin = std::chrono::milliseconds(1000);
// A file far larger than what goes before the end.
constexpr int BigFileBytes = 16 << 20;
// The "disk" of the receive that fills: a file-size limit on this process, above what a flood
// puts into the capture file.
constexpr rlim_t DiskBytes = 256 * 1024;

qint64 msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

const char *nameOf(End end)
{
    const char *names[] = {"UserCancel", "PeerCancel", "Failure", "DiskFull"};
    return names[int(end)];
}

const char *nameOf(After after)
{
    const char *names[] = {"Quiet", "Prints", "Close", "Disconnect", "Flood"};
    return names[int(after)];
}

void PrintTo(Line line, std::ostream *out)
{
    *out << (line == Line::Pty ? "Pty" : "Tcp");
}

void PrintTo(End end, std::ostream *out)
{
    *out << nameOf(end);
}

void PrintTo(After after, std::ostream *out)
{
    *out << nameOf(after);
}

qint64 expectedStatus(End end)
{
    switch (end) {
    case End::UserCancel:
        return ModemState::UserCanceled;
    case End::PeerCancel:
        return ModemState::PeerCanceled;
    case End::Failure:
    case End::DiskFull:
        break;
    }
    return ModemState::Failed;
}

// A window whose capture goes to a folder of the test's, as its device's tools' files do.
class TransferEndLine : public ConnectTest
{
protected:
    void SetUp() override
    {
        ConnectTest::SetUp();
        ASSERT_TRUE(peerDir.isValid() && target.isValid());
    }

    QTemporaryDir peerDir;
    QTemporaryDir target;
};

class TransferEnd : public ConnectTest,
                    public ::testing::WithParamInterface<std::tuple<Line, End, After>>
{
protected:
    Line line() const { return std::get<0>(GetParam()); }
    End end() const { return std::get<1>(GetParam()); }
    After after() const { return std::get<2>(GetParam()); }

    void SetUp() override
    {
        ConnectTest::SetUp();
        ASSERT_TRUE(peerDir.isValid() && target.isValid());
        ASSERT_TRUE(window->capture().StartCapture(peerDir.filePath("capture.txt"), false));
        if (line() == Line::Pty) {
            connectSerial();
            deviceFd = pty.masterFd();
        } else {
            connectTcp();
        }
        window->ConnectionTimer()->start();
    }
    void TearDown() override
    {
        device.reset();
        if (line() == Line::Tcp && !deviceClosed)
            ::close(deviceFd);
        ConnectTest::TearDown();
    }

    // The window listens on 127.0.0.1; the device is the client, on a socket of the test's own
    // that a tool may take over and that outlives the tool.
    void connectTcp()
    {
        const quint16 port = listenOnAFreePort();
        ASSERT_TRUE(window->core().link().PortOpen);
        deviceFd = connectToLoopback(port);
        ASSERT_GE(deviceFd, 0);
        ASSERT_TRUE(waitLive([&] { return window->tPort()->TCPisConnected(); }));
    }

    void closeDevice()
    {
        deviceClosed = true;
        if (line() == Line::Pty)
            pty.close();
        else
            ::close(deviceFd);
    }

    multiModem *transfer() const { return window->fileTransfer().xm(); }
    qint64 status() const { return window->transfer().FileXferStatus(); }

    QString captured()
    {
        window->capture().StopCapture();
        QFile file(peerDir.filePath("capture.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }

    QTemporaryDir peerDir;
    QTemporaryDir target;
    int deviceFd = -1;
    bool deviceClosed = false;
    std::unique_ptr<LineDevice> device;
};

TEST_P(TransferEnd, TheResultStandsAndTheDeviceIsHeardAfterIt)
{
    const LineDevice::After deviceAfter = after() == After::Prints  ? LineDevice::After::Prints
                                          : after() == After::Flood ? LineDevice::After::Flood
                                          : after() == After::Close ? LineDevice::After::Close
                                                                    : LineDevice::After::Quiet;
    device = std::make_unique<LineDevice>(deviceFd, deviceAfter, [this] { closeDevice(); });
    LrzszProcess tool;
    const bool byTool = end() != End::Failure;
    if (byTool) {
        FileBytes::write(peerDir.filePath("big.bin"), FileBytes::random(BigFileBytes, 23));
        ASSERT_TRUE(tool.startOnFd("sb", {"-b", "-q", "big.bin"}, peerDir.path(), deviceFd));
    }
    std::unique_ptr<FileSizeLimit> disk;
    if (end() == End::DiskFull)
        disk = std::make_unique<FileSizeLimit>(DiskBytes);
    ASSERT_TRUE(window->transfer().ReceiveFiles(target.path(), ModemState::YMODEM));
    multiModem *xm = transfer();
    ASSERT_NE(xm, nullptr);
    const TransferReports reports(*xm);
    if (end() == End::Failure)
        device->sendDamagedBlocks(&xm->Status);

    // The end.
    std::optional<Clock::time_point> endAt;
    if (end() == End::UserCancel || end() == End::PeerCancel) {
        ASSERT_TRUE(waitLive([&] { return reports.blocks() >= 20; }, 30000))
            << xm->logLines().join('\n').toStdString();
        endAt = Clock::now();
        if (end() == End::UserCancel) {
            qobject_cast<WinFileXferProgress *>(window->fileTransfer().progressWindow())
                ->btnCancel()
                ->click();
        } else if (line() == Line::Tcp) {
            tool.interrupt(); // the tool says its cancel sequence and leaves
        } else {
            // On a pty the tool throws its own cancel away as it leaves: its device says it.
            tool.kill();
            const QByteArray cancel = QByteArray(10, 0x18) + QByteArray(10, '\b');
            ASSERT_EQ(::write(deviceFd, cancel.constData(), size_t(cancel.size())), cancel.size());
        }
    }

    // The result, and what goes with it; the device goes on once its tool has left.
    std::optional<Clock::time_point> finalAt, toolGoneAt;
    qint64 statusAtToolGone = 0;
    bool heldAtFinal = true;
    std::optional<Clock::time_point> deviceFrom; // when the device went on
    ASSERT_TRUE(waitLive(
        [&] {
            if (!finalAt && xm->decided()) {
                finalAt = Clock::now();
                heldAtFinal = window->transfer().FileXferRunning();
            }
            if (byTool && !toolGoneAt && !tool.running()) {
                toolGoneAt = Clock::now();
                statusAtToolGone = status();
            }
            // Over TCP the device goes on as its tool leaves, its last words before its close;
            // a pty that closes throws away what its other side has not read yet, so there it
            // goes on once the end is known.
            const bool goesOn = byTool && toolGoneAt && (line() == Line::Tcp || finalAt);
            if (goesOn && !deviceFrom) {
                deviceFrom = Clock::now();
                device->goOn();
            }
            return finalAt && (!byTool || toolGoneAt);
        },
        30000))
        << xm->logLines().join('\n').toStdString();
    disk.reset();
    // The damaged sender goes on by itself, after our CAN and so after the result.
    if (!deviceFrom)
        deviceFrom = *finalAt;
    if (after() == After::Disconnect) {
        const Clock::time_point before = Clock::now();
        window->connection().DoDisconnect();
        EXPECT_LT(msBetween(before, Clock::now()), 2000);
        EXPECT_FALSE(window->core().link().PortOpen);
    }

    const qint64 expected = expectedStatus(end());
    EXPECT_EQ(status(), expected) << xm->logLines().join('\n').toStdString();
    EXPECT_FALSE(heldAtFinal) << "a new transfer was held at the result";
    if (endAt) {
        EXPECT_LE(msBetween(*endAt, *finalAt), ResultWithin.count())
            << xm->logLines().join('\n').toStdString();
    }
    // Decided before the sender is told (and leaves on it).
    if (end() == End::UserCancel || end() == End::DiskFull) {
        EXPECT_EQ(statusAtToolGone, expected);
    }
    if (end() == End::Failure) {
        ASSERT_TRUE(waitLive([&] { return device->cancelRead(); }));
        EXPECT_EQ(device->statusAtCancel(), expected);
    }
    // The progress window goes with the result, and the line is the window's again soon after.
    EXPECT_TRUE(waitLive([&] { return !window->fileTransfer().progressWindow(); }, 1000));
    EXPECT_TRUE(waitLive([&] { return !window->transfer().transferActive(); }, 3000));

    // What the device does after the clean-up is shown and captured; nothing of the transfer is.
    ASSERT_TRUE(waitLive([&] { return device->done(); }, 15000));
    waitLive([] { return false; }, 600);
    EXPECT_EQ(status(), expected);
    const QString shown = receivedText();
    const QString capture = captured();
    for (const char c : {'\x01', '\x02', '\x18'}) {
        EXPECT_FALSE(shown.contains(QLatin1Char(c))) << int(c);
    }
    qsizetype lateBytes = 0;
    for (const auto &[text, at] : device->printed()) {
        if (msBetween(*deviceFrom, at) < CleanUpBound.count())
            continue;
        if (text.startsWith('f')) {
            lateBytes += text.size();
            continue;
        }
        EXPECT_TRUE(shown.contains(QString::fromLatin1(text))) << text.toStdString();
        EXPECT_TRUE(capture.contains(QString::fromLatin1(text))) << text.toStdString();
    }
    // The view keeps only its scroll-back; the capture keeps all.
    EXPECT_GE(capture.count(QLatin1Char('f')), lateBytes);
    if (after() == After::Flood) {
        EXPECT_TRUE(shown.contains(QString::fromLatin1(LineDevice::floodEnd())));
    }
    // Nothing is left of the file that did not come whole.
    EXPECT_TRUE(QDir(target.path()).entryList(QDir::Files).isEmpty());
    RecordProperty("ResultAfterEndMs", endAt ? int(msBetween(*endAt, *finalAt)) : -1);
}

// The clean-up after a cancelled receive gives way to the next transfer at once, even while the
// device keeps it busy (a flood keeps the line from going quiet).
TEST_F(TransferEndLine, TheNextTransferTakesTheLineFromTheCleanUp)
{
    connectSerial();
    window->ConnectionTimer()->start();
    LineDevice device(pty.masterFd(), LineDevice::After::Flood, [] {});
    LrzszProcess tool;
    FileBytes::write(peerDir.filePath("big.bin"), FileBytes::random(BigFileBytes, 29));
    ASSERT_TRUE(tool.startOnFd("sb", {"-b", "-q", "big.bin"}, peerDir.path(), pty.masterFd()));
    ASSERT_TRUE(window->transfer().ReceiveFiles(target.path(), ModemState::YMODEM));
    QPointer<multiModem> first = window->fileTransfer().xm();
    const TransferReports reports(*first);
    ASSERT_TRUE(waitLive([&] { return reports.blocks() >= 20; }, 30000));
    qobject_cast<WinFileXferProgress *>(window->fileTransfer().progressWindow())
        ->btnCancel()
        ->click();
    ASSERT_TRUE(waitLive([&] { return first->decided() && !tool.running(); }, 10000));
    device.goOn();
    ASSERT_TRUE(waitLive([&] { return !device.printed().isEmpty(); }));
    // The first is still dropping what comes; the next is taken all the same.
    ASSERT_TRUE(first->isRunning());
    const Clock::time_point asked = Clock::now();
    ASSERT_TRUE(window->transfer().ReceiveFiles(target.filePath("next.bin"), ModemState::XMODEM1K));
    EXPECT_LT(msBetween(asked, Clock::now()), 1500);
    multiModem *next = window->fileTransfer().xm();
    ASSERT_NE(next, first.data());
    EXPECT_EQ(first ? first->Status.load() : qint64(ModemState::UserCanceled),
              qint64(ModemState::UserCanceled));
    EXPECT_FALSE(first && first->isRunning());
    EXPECT_EQ(window->transfer().FileXferStatus(), ModemState::Starting);
    EXPECT_TRUE(window->transfer().transferActive());
    window->fileTransfer().cancel();
    EXPECT_TRUE(waitLive([&] { return window->transfer().FileXferStatus() == -10; }));
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Line, End, After>> &info)
{
    return std::string(std::get<0>(info.param) == Line::Pty ? "Pty" : "Tcp") +
           nameOf(std::get<1>(info.param)) + "Then" + nameOf(std::get<2>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Ends, TransferEnd,
                         ::testing::Combine(::testing::Values(Line::Pty, Line::Tcp),
                                            ::testing::Values(End::UserCancel, End::PeerCancel,
                                                              End::Failure, End::DiskFull),
                                            ::testing::Values(After::Quiet, After::Prints,
                                                              After::Close, After::Disconnect,
                                                              After::Flood)),
                         caseName);

} // namespace
