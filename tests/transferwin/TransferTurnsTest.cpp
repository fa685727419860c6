// A send to a serial peer through the window's Send command waits for each answer through the
// event loop, so the program goes on meanwhile; the window hears of its progress while the
// blocks go, and what the peer says after the transfer reaches the window.
#include "../terminal/ConnectFixture.h"
#include "AnsweringReceiver.h"
#include "FileBytes.h"
#include "terminal/window/WindowReceive.h"

#include "platform/CooperativeThread.h"
#include "terminal/window/WindowTransfer.h"
#include "transfer/FileTransferState.h"
#include "transfer/multiModem.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using Platform::CooperativeThread;

class TransferTurns : public ConnectTest
{
protected:
    QTemporaryDir dir;
};

TEST_F(TransferTurns, ASendWaitsForEachAnswerThroughTheEventLoop)
{
    constexpr int Blocks = 200;
    connectSerial();
    const QByteArray data = FileBytes::random(Blocks * 1024, 11);
    const QString file = FileBytes::write(dir.filePath("turns.bin"), data);
    // Each answer comes a moment after its block: the transfer is never holding the thread
    // then, whatever the machine's load.
    AnsweringReceiver peer(pty.masterFd(), "\r\nready> ", 2);
    ASSERT_TRUE(window->transfer().SendFiles({file}, ModemState::XMODEM1K));
    multiModem *transfer = window->fileTransfer().xm();
    ASSERT_NE(transfer, nullptr);
    // The event loop's waits while the blocks go, and the reports the window had meanwhile.
    int waits = 0;
    int reportsMidway = 0;
    QEventLoop loop;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &loop, [&] { ++waits; });
    QObject::connect(transfer, &CooperativeThread::userInterfaceUpdate, &loop, [&] {
        reportsMidway += transfer->total_packets > 0 && transfer->total_packets < Blocks;
    });
    QObject::connect(transfer, &CooperativeThread::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();

    ASSERT_FALSE(transfer->isRunning());
    EXPECT_GT(transfer->Status, 0) << transfer->Log.join('\n').toStdString();
    EXPECT_TRUE(peer.finished());
    EXPECT_EQ(peer.data(), data);
    EXPECT_GE(waits, Blocks);
    EXPECT_GE(reportsMidway, 2);
    // The prompt came with the last answer; the window takes its line back and shows it.
    EXPECT_TRUE(waitFor([&] {
        window->receive().GetReceivedData(QByteArray());
        return receivedText().endsWith("ready> ");
    }));
}

} // namespace
