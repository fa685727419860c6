/*
 * Plays the receiving side of a transfer on a thread that starts with the object and ends at an
 * EOT or at destruction. The loop polls the descriptor and gathers what it reads in a buffer that
 * only this thread touches, from which the parser cuts whole blocks. Other threads follow progress
 * through atomics and a copy of the data taken under a lock.
 */
#include "AnsweringReceiver.h"

#include <chrono>

#include <poll.h>
#include <unistd.h>

namespace {

constexpr char SOH = 0x01;
constexpr char STX = 0x02;
constexpr char EOT = 0x04;
constexpr char ACK = 0x06;
constexpr char CRC = 'C';
// A receiver asks again this often until the first block comes.
constexpr int AskAgainMs = 200;

} // namespace

AnsweringReceiver::AnsweringReceiver(int masterFd, const QByteArray &farewell, int answerDelayMs)
    : m_fd(masterFd)
    , m_farewell(farewell)
    , m_answerDelayMs(answerDelayMs)
    , m_thread([this] { run(); })
{}

AnsweringReceiver::~AnsweringReceiver()
{
    m_stop = true;
    m_thread.join();
}

QByteArray AnsweringReceiver::data() const
{
    std::lock_guard<std::mutex> lock(m_dataLock);
    return m_data;
}

void AnsweringReceiver::run()
{
    using Clock = std::chrono::steady_clock;
    // Starts at the clock's epoch, so the first request need not wait out the interval.
    Clock::time_point asked;
    char chunk[4096];
    while (!m_stop && !m_finished) {
        if (m_blocks == 0 && Clock::now() - asked >= std::chrono::milliseconds(AskAgainMs)) {
            write(QByteArray(1, CRC));
            asked = Clock::now();
        }
        pollfd p{m_fd, POLLIN, 0};
        // The short wait bounds how late a stop or the next request is noticed on a silent line.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
        if (n > 0) {
            m_input.append(chunk, n);
            answer();
        }
    }
}

void AnsweringReceiver::answer()
{
    while (!m_input.isEmpty()) {
        const char head = m_input.at(0);
        if (head == EOT) {
            m_finished = true; // before the answer, so that the sender never ends first
            write(ACK + m_farewell);
            return;
        }
        if (head != SOH && head != STX) {
            m_input.remove(0, 1);
            continue;
        }
        const int size = head == STX ? 1024 : 128;
        // A 1024-byte block takes 3 + 1024 + 2 = 1029 bytes; a partial one stays buffered for the
        // next read.
        if (m_input.size() < 3 + size + 2)
            return;
        // A copy of the block before (the sender did not wait for a slow answer) is answered
        // again and kept once, as receivers do.
        const bool next = quint8(m_input.at(1)) == quint8(m_blocks + 1);
        // Block numbers wrap: after 255 blocks the next expected is 0.
        if (next) {
            std::lock_guard<std::mutex> lock(m_dataLock);
            m_data.append(m_input.mid(3, size));
        }
        m_input.remove(0, 3 + size + 2);
        if (next)
            ++m_blocks;
        if (m_answerDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_answerDelayMs));
        write(QByteArray(1, ACK));
    }
}

void AnsweringReceiver::write(const QByteArray &bytes)
{
    [[maybe_unused]] const ssize_t n = ::write(m_fd, bytes.constData(), size_t(bytes.size()));
}
