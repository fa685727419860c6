#include "LineDevice.h"

#include "transfer/ModemBlock.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr char CAN = 0x18;
// How often a device that prints says something, and for how long it goes on.
constexpr auto PrintEvery = std::chrono::milliseconds(300);
constexpr int Lines = 12;
// A flood: chunks of text as a busy device writes them, too close together for a pause, for
// longer than the window throws away what follows a transfer.
constexpr int FloodChunk = 2048;
constexpr auto FloodEvery = std::chrono::milliseconds(40);
constexpr auto FloodFor = std::chrono::milliseconds(3500);

} // namespace

LineDevice::LineDevice(int fd, After after, std::function<void()> closeSide)
    : m_fd(fd)
    , m_after(after)
    , m_closeSide(std::move(closeSide))
    , m_thread([this] { run(); })
{}

LineDevice::~LineDevice()
{
    m_stop = true;
    m_thread.join();
}

void LineDevice::sendDamagedBlocks(const std::atomic<qint64> *status)
{
    m_status = status;
    m_damaged = true;
}

void LineDevice::goOn()
{
    m_go = true;
}

QList<QPair<QByteArray, LineDevice::Clock::time_point>> LineDevice::printed() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_printed;
}

void LineDevice::run()
{
    while (!m_stop && !m_go && !m_damaged)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (m_damaged && !m_go)
        damagedSender();
    while (!m_stop && !m_go)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!m_stop)
        after();
    m_done = true;
}

void LineDevice::damagedSender()
{
    // Every request ("C" or NAK) gets a block whose check fails; a CAN ends it.
    QByteArray block = ModemBlock::makeSendHeader(1024, 0) + QByteArray(1024, 'x');
    block += ModemBlock::makeSendChecksum(true, QByteArray(1024, 'y'));
    char buffer[4096];
    while (!m_stop) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        const QByteArray got(buffer, n);
        if (got.contains(CAN)) {
            if (m_status)
                m_statusAtCancel = m_status->load();
            m_cancelRead = true;
            // What the receiver still says of its cancel is the sender's to read.
            for (pollfd rest{m_fd, POLLIN, 0};
                 ::poll(&rest, 1, 100) > 0 && ::read(m_fd, buffer, sizeof buffer) > 0;) {
            }
            m_go = true;
            return;
        }
        if (got.contains('C') || got.contains(0x15))
            write(block);
    }
}

void LineDevice::after()
{
    switch (m_after) {
    case After::Quiet:
        return;
    case After::Close:
        m_closeSide();
        return;
    case After::Prints:
        for (int i = 0; i < Lines && !m_stop; ++i) {
            print("device line " + QByteArray::number(i) + "\r\n");
            std::this_thread::sleep_for(PrintEvery);
        }
        return;
    case After::Flood: {
        const QByteArray chunk(FloodChunk, 'f');
        for (const Clock::time_point end = Clock::now() + FloodFor;
             Clock::now() < end && !m_stop;) {
            print(chunk);
            std::this_thread::sleep_for(FloodEvery);
        }
        print(floodEnd());
        return;
    }
    }
}

void LineDevice::print(const QByteArray &line)
{
    write(line);
    std::lock_guard<std::mutex> lock(m_lock);
    m_printed.append({line, Clock::now()});
}

bool LineDevice::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size() && !m_stop) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{m_fd, POLLOUT, 0};
            ::poll(&p, 1, 20);
        } else {
            return false;
        }
    }
    return done == bytes.size();
}
