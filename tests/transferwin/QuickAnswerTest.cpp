// A send to a serial peer that answers each block at once, through the window's Send command:
// the transfer takes each answer as it comes instead of going round the event loop for every
// block, the window still hears of its progress while the blocks go, and what the peer says
// after the transfer reaches the window.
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

class QuickAnswer : public ConnectTest
{
protected:
    QTemporaryDir dir;
};

TEST_F(QuickAnswer, ASendTakesEachAnswerWithoutAPassOfTheEventLoop)
{
    constexpr int Blocks = 1024;
    connectSerial();
    const QByteArray data = FileBytes::random(Blocks * 1024, 11);
    const QString file = FileBytes::write(dir.filePath("quick.bin"), data);
    AnsweringReceiver peer(pty.masterFd(), "\r\nready> ");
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
    EXPECT_LT(waits, Blocks / 2);
    EXPECT_GE(reportsMidway, 2);
    // The prompt came with the last answer; the window takes its line back and shows it.
    EXPECT_TRUE(waitFor([&] {
        window->receive().GetReceivedData(QByteArray());
        return receivedText().endsWith("ready> ");
    }));
}

} // namespace
