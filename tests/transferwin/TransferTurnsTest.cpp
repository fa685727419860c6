// A send to a serial peer through the window's Send command owns the line on a thread of its own:
// it goes on while the window's thread is busy, the window hears of its progress in batches while
// the blocks go, and what the peer says after the transfer reaches the window.
#include "../terminal/ConnectFixture.h"
#include "AnsweringReceiver.h"
#include "FileBytes.h"
#include "terminal/window/WindowReceive.h"

#include "terminal/window/WindowTransfer.h"
#include "transfer/FileTransferState.h"
#include "transfer/multiModem.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <thread>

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
    AnsweringReceiver peer(pty.masterFd(), "\r\nready> ", 2);
    ASSERT_TRUE(window->transfer().SendFiles({file}, ModemState::XMODEM1K));
    multiModem *transfer = window->fileTransfer().xm();
    ASSERT_NE(transfer, nullptr);
    int reportsMidway = 0;
    int blocksWhileBusy = -1;
    QEventLoop loop;
    QObject::connect(transfer, &multiModem::userInterfaceUpdate, &loop, [&] {
        reportsMidway += transfer->total_packets > 0 && transfer->total_packets < Blocks;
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

    ASSERT_FALSE(transfer->isRunning());
    EXPECT_GT(transfer->Status, 0) << transfer->Log.join('\n').toStdString();
    EXPECT_TRUE(peer.finished());
    EXPECT_EQ(peer.data(), data);
    EXPECT_GE(blocksWhileBusy, 3);
    EXPECT_GE(reportsMidway, 2);
    // The prompt came with the last answer; the window takes its line back and shows it.
    EXPECT_TRUE(waitFor([&] {
        window->receive().GetReceivedData(QByteArray());
        return receivedText().endsWith("ready> ");
    }));
}

} // namespace
