// A send to a serial peer through the window's Send command owns the line on a thread of its own:
// it goes on while the window's thread is busy, the window hears of its progress in batches while
// the blocks go, no oftener than their period, and what the peer says after the transfer reaches
// the window.
#include "../terminal/ConnectFixture.h"
#include "AnsweringReceiver.h"
#include "FileBytes.h"
#include "TransferReports.h"
#include "terminal/window/WindowReceive.h"

#include "controls/LED.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowTransfer.h"
#include "transfer/FileTransferState.h"
#include "transfer/multiModem.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <thread>
#include <utility>

namespace {

class TransferTurns : public ConnectTest
{
protected:
    QTemporaryDir dir;
};

TEST_F(TransferTurns, ASendGoesOnWhileTheWindowsThreadIsBusy)
{
    constexpr int Blocks = 300;
    connectSerial();
    const QByteArray data = FileBytes::random(Blocks * 1024, 11);
    const QString file = FileBytes::write(dir.filePath("turns.bin"), data);
    // Each answer comes a moment after its block, so the transfer lasts longer than the window's
    // busy spell below, however fast the machine.
    AnsweringReceiver peer(pty.masterFd(), "\r\nready> ", 5);
    ASSERT_TRUE(window->transfer().SendFiles({file}, ModemState::XMODEM1K));
    multiModem *transfer = window->fileTransfer().xm();
    ASSERT_NE(transfer, nullptr);
    int reports = 0;
    int reportsMidway = 0;
    int blocksWhileBusy = -1;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    using Batch = QList<QVariantMap>;
    QObject::connect(transfer, &multiModem::userInterfaceUpdate, &loop, [&](const Batch &batch) {
        ++reports;
        const int blocks = TransferReports::blocksIn(batch);
        reportsMidway += blocks > 0 && blocks < Blocks;
        if (blocksWhileBusy >= 0 || peer.blocks() < 5)
            return;
        // The window's thread holds still for a while: the blocks go on all the same, until the
        // end (whose report waits for this thread).
        const int before = peer.blocks();
        const auto busyUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < busyUntil && !peer.finished())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        blocksWhileBusy = peer.blocks() - before;
    });
    QObject::connect(transfer, &multiModem::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    const qint64 elapsed = clock.elapsed();

    ASSERT_FALSE(transfer->isRunning());
    EXPECT_GT(transfer->Status, 0) << transfer->Log.join('\n').toStdString();
    EXPECT_TRUE(peer.finished());
    EXPECT_EQ(peer.data(), data);
    EXPECT_GE(blocksWhileBusy, 3);
    EXPECT_GE(reportsMidway, 2);
    // One a period (a coarse timer may come a twentieth early), and the end's at once.
    EXPECT_LE(reports, 2 + elapsed / (multiModem::UpdateEveryMs * 19 / 20))
        << reports << " reports in " << elapsed << " ms";
    // The prompt came with the last answer; the window takes its line back and shows it.
    EXPECT_TRUE(waitFor([&] {
        window->receive().GetReceivedData(QByteArray());
        return receivedText().endsWith("ready> ");
    }));
}

// A transfer's reports come on their own: the window's tick rests while it runs, and shows the
// bytes counted once a second at rest, as it shows its clock.
TEST_F(TransferTurns, TheWindowsTickRestsWhileATransferRuns)
{
    constexpr int Blocks = 300;
    // As in the program: the timer runs, and the pty's own lines answer no polls.
    window->tPort()->setLineDriver(nullptr);
    connectSerial();
    window->ConnectionTimer()->start(window->RefreshInterval());
    const QByteArray data = FileBytes::random(Blocks * 1024, 12);
    const QString file = FileBytes::write(dir.filePath("rest.bin"), data);
    // Slow answers: the transfer lasts well past the quiet second before a rest.
    AnsweringReceiver peer(pty.masterFd(), QByteArray(), 15);
    ASSERT_TRUE(window->transfer().SendFiles({file}, ModemState::XMODEM1K));
    multiModem *transfer = window->fileTransfer().xm();
    ASSERT_NE(transfer, nullptr);
    ASSERT_TRUE(
        waitFor([&] { return window->connection().tickResting() || !transfer->isRunning(); }));
    EXPECT_TRUE(transfer->isRunning()) << "ended before the tick rested";
    // At rest the status bar still follows the bytes sent, once a second.
    const auto shownSent = [&] {
        const QString text = window->labStatus(1)->text();
        return text.section(u'/', 1)
            .remove(u',')
            .remove(QStringLiteral(" bytes"))
            .trimmed()
            .toLongLong();
    };
    const qint64 before = shownSent();
    EXPECT_TRUE(waitFor([&] { return shownSent() > before || !transfer->isRunning(); }, 5000))
        << window->labStatus(1)->text().toStdString();
    // The transmit lamp shows the traffic as it does otherwise: lit by the reports, put out by
    // the tick, which rests all the same.
    int lampChanges = 0;
    int lamp = window->LEDTX()->State();
    EXPECT_TRUE(waitFor(
        [&] {
            lampChanges += std::exchange(lamp, window->LEDTX()->State()) != lamp;
            return lampChanges >= 4 || !transfer->isRunning();
        },
        10000));
    EXPECT_GE(lampChanges, 4);
    EXPECT_TRUE(window->connection().tickResting() || !transfer->isRunning());
    EXPECT_TRUE(waitFor([&] { return !transfer->isRunning(); }, 60000));
    EXPECT_TRUE(peer.finished());
    EXPECT_EQ(peer.data(), data);
    EXPECT_GE(window->core().counters().ByteCountTX, quint64(Blocks) * 1024);
}

} // namespace
