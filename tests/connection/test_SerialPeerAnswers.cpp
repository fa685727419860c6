#include "connection/DataConnection.h"

#include "PtyPair.h"
#include "RunDelay.h"
#include "TestHelpers.h"

#include <QEvent>

#include <atomic>
#include <chrono>
#include <poll.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

constexpr int BlockSize = 1029; // a 1 KB block with its header and CRC
constexpr char Ack = 0x06;
// A wait for a CPU this long lets bytes sit out most of the reader's grace for the owner.
constexpr qint64 StarvedNs = 2'000'000;

// A receiver on the master side: one ACK as soon as each whole block is in, as a file-transfer
// peer answers.
class AnsweringPeer
{
public:
    explicit AnsweringPeer(int masterFd)
        : m_fd(masterFd)
        , m_thread([this] { run(); })
    {}
    ~AnsweringPeer()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    void run()
    {
        char bytes[4096];
        qint64 received = 0;
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = ::read(m_fd, bytes, sizeof bytes);
            if (n <= 0)
                continue;
            for (qint64 blocks = (received + n) / BlockSize - received / BlockSize; blocks > 0;)
                blocks -= ::write(m_fd, &Ack, 1) == 1 ? 1 : 0;
            received += n;
        }
    }

    int m_fd;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Counts the bytes the port's reader thread hands across to the owner's thread: each is a
// wake-up of that thread on top of the device's own.
class HandOverCounter : public QObject
{
public:
    int handed = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall)
            ++handed;
        return false;
    }
};

// A sender that writes each block as the answer to the one before comes, as a transfer does,
// optionally busy once (a long redraw) right after one of its blocks went out. An owner reading
// each answer as it comes reads for itself: a peer that answers at once always has an answer on
// its way, which is no sign of a busy owner, and once a busy spell is over the reader thread
// leaves the answers to the owner again instead of handing each across for the rest of the run.
// On a loaded machine the owner's thread may wait for a CPU long enough that the reader rightly
// takes an answer: those turns are counted from the kernel's run delay and allowed for.
TEST(SerialPeerAnswers, AnOwnerThatKeepsUpReadsTheAnswersItself)
{
    struct Case
    {
        const char *name;
        int busyAfterBlock;
        int busyMs;
    };
    constexpr int Blocks = 2000;
    for (const Case c : {Case{"never busy", -1, 0}, Case{"busy once", 100, 100}}) {
        SCOPED_TRACE(c.name);
        PtyPair pty;
        ASSERT_TRUE(pty.isValid());
        DataConnection port;
        port.setConnectionType(DataConnection::Serial);
        port.setDevice(pty.slavePath());
        ASSERT_TRUE(port.Connect());
        HandOverCounter counter;
        port.installEventFilter(&counter);
        AnsweringPeer peer(pty.masterFd());

        const QByteArray block(BlockSize, 'x');
        int sent = 0;
        int answers = 0;
        // Turns in which the owner's thread waited for a CPU as long as a reader's grace.
        int starved = 0;
        qint64 runDelay = threadRunDelayNs();
        const auto sendNext = [&] {
            port.Write(block);
            if (sent++ == c.busyAfterBlock)
                std::this_thread::sleep_for(std::chrono::milliseconds(c.busyMs));
        };
        QObject::connect(&port, &DataConnection::DataReceived, &port, [&] {
            const qint64 delay = threadRunDelayNs();
            starved += delay - runDelay >= StarvedNs ? 1 : 0;
            runDelay = delay;
            answers += int(port.ReadAll().count(Ack));
            if (sent < Blocks && answers == sent)
                sendNext();
        });
        sendNext();
        ASSERT_TRUE(pumpUntil([&] { return answers == Blocks; }, 120000)) << answers;
        // A busy spell costs two: the answer that waited, and the owner's turn back; so does each
        // turn the owner's thread lost to the machine.
        EXPECT_LE(counter.handed, Blocks / 100 + 2 * starved)
            << counter.handed << " of " << Blocks << " answers handed across, " << starved
            << " turns starved";
        if (c.busyMs > 0) {
            EXPECT_GE(counter.handed, 1) << "the reader serves while the owner is busy";
        }
        port.removeEventFilter(&counter);
    }
}

} // namespace
