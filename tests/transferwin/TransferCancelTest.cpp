// A transfer that the window ends without its own end (a Disconnect) tells its peer with the tools'
// cancel sequence, once more only while the peer still shows the transfer: nothing of the cancel
// reaches whatever reads the line after the peer has left.
#include "../terminal/ConnectFixture.h"
#include "FileBytes.h"

#include "terminal/window/WindowTransfer.h"
#include "transfer/FileTransferState.h"
#include "transfer/multiModem.h"

#include <QTemporaryDir>

#include <atomic>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

constexpr char CAN = 0x18;
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;
// A receiver with CRC on a pty's master, on a thread of its own: it asks with "C", acknowledges
// each whole block, and leaves at two CAN in a row with what it read with them, keeping what
// reaches the line after that (as the shell it drops back to would read it) but backspaces. One
// that loses the first cancel (as a receiver that empties its input after an answer does) asks for
// the block again instead.
class CancelledReceiver
{
public:
    CancelledReceiver(int masterFd, bool losesFirstCancel)
        : m_fd(masterFd)
        , m_losesFirstCancel(losesFirstCancel)
        , m_thread([this] { run(); })
    {}
    ~CancelledReceiver()
    {
        m_stop = true;
        m_thread.join();
    }
    int blocks() const { return m_blocks; }
    int cansRead() const { return m_cansRead; }
    bool left() const { return m_left; }
    QByteArray afterLeaving() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_after;
    }

private:
    void run()
    {
        write("C");
        char chunk[4096];
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
            if (n <= 0)
                continue;
            m_input.append(chunk, n);
            if (!m_left)
                take();
            if (m_left) {
                std::lock_guard<std::mutex> lock(m_lock);
                m_after.append(std::exchange(m_input, {}).replace('\b', QByteArray()));
            }
        }
    }
    void take()
    {
        while (!m_input.isEmpty()) {
            if (m_input[0] == CAN) {
                m_input.remove(0, 1);
                if (m_losesFirstCancel && !m_lostOne) {
                    m_lostOne = true;
                    m_input.clear();
                    write(QByteArray(1, NAK));
                    return;
                }
                ++m_cansRead;
                if (++m_cansInRow == 2) {
                    // What it read with them goes with it.
                    m_input.clear();
                    m_left = true;
                    return;
                }
                continue;
            }
            m_cansInRow = 0;
            if (m_input[0] != 0x01 && m_input[0] != 0x02) {
                m_input.clear();
                return;
            }
            const int size = 3 + (m_input[0] == 0x02 ? 1024 : 128) + 2;
            if (m_input.size() < size)
                return;
            m_input.remove(0, size);
            ++m_blocks;
            write(QByteArray(1, ACK));
        }
    }
    void write(const QByteArray &bytes)
    {
        [[maybe_unused]] const ssize_t n = ::write(m_fd, bytes.constData(), size_t(bytes.size()));
    }

    const int m_fd;
    const bool m_losesFirstCancel;
    QByteArray m_input;
    bool m_lostOne = false;
    int m_cansInRow = 0;
    mutable std::mutex m_lock;
    QByteArray m_after;
    std::atomic<int> m_blocks{0};
    std::atomic<int> m_cansRead{0};
    std::atomic<bool> m_left{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class TransferCancel : public ConnectTest
{
protected:
    QTemporaryDir dir;
};

TEST_F(TransferCancel, TheCancelGoesAgainOnlyWhileThePeerShowsTheTransfer)
{
    const QString file = FileBytes::write(dir.filePath("big"), QByteArray(2 << 20, 'b'));
    for (const bool losesFirst : {false, true}) {
        SCOPED_TRACE(losesFirst ? "the first cancel lost" : "the first cancel taken");
        connectSerial();
        pty.readMaster(1 << 20, 50); // what the row before left on the line
        CancelledReceiver peer(pty.masterFd(), losesFirst);
        ASSERT_TRUE(window->transfer().SendFiles({file}, ModemState::XMODEM1K));
        ASSERT_TRUE(waitFor([&] { return peer.blocks() >= 5; }, 30000));
        window->connection().DoDisconnect();
        EXPECT_EQ(window->fileTransfer().xm()->Status, ModemState::Failed);
        ASSERT_TRUE(waitFor([&] { return peer.left(); }, 5000));
        // Opening the line again waits for the transfer to let it go, its telling done.
        connectSerial();
        EXPECT_EQ(peer.cansRead(), 2);
        EXPECT_EQ(peer.afterLeaving(), QByteArray());
        window->connection().DoDisconnect();
    }
}

} // namespace
