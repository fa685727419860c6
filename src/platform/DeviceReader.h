#pragma once

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace Platform {

// Drains a device's non-blocking descriptor on a thread of its own into a bounded buffer, so the
// driver's small buffer never sits full while the owner's thread is busy elsewhere (a sender
// would wait for it). Bytes that the owner does not read itself within a moment are taken here.
// Beyond the bound it stops reading: the driver's buffer fills and its flow control holds the
// sender up until the owner takes some. The owner is told of news (bytes, a pause in a flood that
// filled the buffer, or the device gone) through a callback run on the reader's thread, at most
// once until it calls takeNews(); everything else is called from the owner's thread.
class DeviceReader
{
public:
    explicit DeviceReader(qsizetype limit);
    ~DeviceReader();
    DeviceReader(const DeviceReader &) = delete;
    DeviceReader &operator=(const DeviceReader &) = delete;

    // Starts reading fd; onNews is called on the reader's thread.
    bool start(int fd, std::function<void()> onNews);
    // Stops the thread at once, whatever it waits for; what was read stays until clear().
    void stop();
    // The device is being given up: stops the thread, then takes what the driver still holds on
    // the caller's thread, past the bound and at most most bytes more, until the driver is empty
    // or the device ends. Everything read is then available to the owner; true when bytes came
    // that it had not heard of.
    bool finish(qsizetype most);
    bool running() const { return m_thread.joinable(); }

    // Reads what the device holds now on the caller's thread, in order with the reader's reads;
    // true when bytes came.
    bool readNow();
    // Whether bytes came since the last call (or a flood paused, see floodPaused()), and clears
    // the mark; the next news is told again. What has come by now becomes available to the
    // owner: its view changes only at its news.
    bool takeNews();
    // A flood that filled the buffer has paused with bytes still held: like a full buffer, what
    // is left is for the owner to take now rather than at its next look.
    bool floodPaused() const { return m_paused.load(); }
    // While the reader takes a flood on its own, the owner need not look at the device: the
    // reader tells it when the flood has paused, or has slowed to a pace the owner keeps up with.
    bool flooding() const { return m_flooding.load(); }
    // The errno of the device's end (EIO for an end of file), 0 while it lasts.
    int endErrno() const { return m_endErrno.load(); }

    // The bytes the owner has heard of; take() and peek() see only these.
    qsizetype available() const { return m_available; }
    bool full() const;
    QByteArray take(qsizetype maxSize);
    QByteArray peek() const;
    // Empties the buffer; inDriver runs meanwhile with reading held, so nothing read before it
    // arrives after.
    void discard(const std::function<void()> &inDriver);
    void clear();

private:
    void run();
    bool ownerIsBusy();
    // During a flood: the owner has taken all it was told of, and bytes come at an answer's or a
    // line's pace, not in bulk; it may as well read them itself, at once.
    bool ownerKeepsUp() const;
    // How long the reader's poll may wait: for ever while no flood goes on, else until the flood
    // would count as paused or held-back news is due.
    int waitMs() const;
    // Reads until the driver is empty, the buffer full or most bytes came: the bytes taken, -1
    // when the device ended. On the reader's thread each arrival is news.
    qsizetype drain(bool onThread, qsizetype most);
    void append(const char *data, qsizetype size);
    void noteNews();
    // noteNews() for bytes held back, or read within the stretch's budget.
    void tellNews();
    // While a flood that filled the buffer seems to have paused: once for each pause, the owner
    // hears of what is left, if anything; quiet long enough, the flood is over.
    void notePause();
    void wake();

    const qsizetype m_limit;
    int m_fd = -1;
    int m_wakeFd = -1;
    std::thread m_thread;
    std::function<void()> m_onNews;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_held{false};
    std::atomic<bool> m_newsTold{false};
    std::atomic<bool> m_gotBytes{false};
    std::atomic<bool> m_flooding{false};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_pauseNews{false};
    // The buffer filled, whichever thread read, and the flood has not been quiet long since.
    std::atomic<bool> m_filled{false};
    // Reads in which the owner's thread got bytes.
    std::atomic<quint64> m_ownerReads{0};
    // When either thread last read bytes (steady clock, ms).
    std::atomic<qint64> m_lastReadMs{0};
    std::atomic<int> m_endErrno{0};
    // The reader's thread only: when it last read bytes; the stretch in which news is counted and
    // the bytes read in it; whether bytes read wait for the stretch's end to be told.
    std::chrono::steady_clock::time_point m_lastBytes;
    std::chrono::steady_clock::time_point m_stretchStart;
    qsizetype m_stretchBytes = 0;
    bool m_lastStretchFull = false; // the stretch before brought more than the news budget
    bool m_newsHeld = false;
    qint64 m_pauseFor = -1; // the last read whose pause was looked at
    std::mutex m_readOrder; // one reader of the descriptor at a time, so bytes keep their order
    mutable std::mutex m_bufferLock;
    QByteArray m_buffer;
    qsizetype m_available = 0; // the owner's thread only
};

} // namespace Platform
