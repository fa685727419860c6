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
// would wait for it). Bytes that the owner does not read itself within a moment are taken here,
// and a device that hangs up is read at once, to its end: the kernel throws away what it still
// holds a moment later. Beyond the bound it stops reading: the driver's buffer fills and its flow
// control holds the sender up until the owner takes some. The owner is told of news (bytes, a
// pause in a flood that filled the buffer, or the device gone) through a callback run on the
// reader's thread, at most once until it calls takeNews(); everything else is called from the
// owner's thread.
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
    bool floodPaused() const;
    // While the reader takes a flood on its own, the owner need not look at the device: the
    // reader tells it when the flood has paused, or has slowed to a pace the owner keeps up with.
    bool flooding() const { return takes(m_flood.load()); }
    // The errno of the device's end (EIO for an end of file), 0 while it lasts.
    int endErrno() const { return m_endErrno.load(); }

    // The bytes the owner has heard of; take() and peek() see only these.
    qsizetype available() const { return m_available; }
    bool full() const;
    QByteArray take(qsizetype maxSize);
    QByteArray peek() const;
    // Bytes read elsewhere that come before anything read from now on, heard of at once; for a
    // stopped reader (one that lent its device out and takes it back).
    void restore(const QByteArray &bytes);
    // Empties the buffer; inDriver runs meanwhile with reading held, so nothing read before it
    // arrives after.
    void discard(const std::function<void()> &inDriver);
    void clear();

    // How a flood stands: who reads the device, and whether the flood filled the buffer (whoever
    // read it), so that its pauses are told to the owner at once until it has been quiet for
    // long. next() holds every change; the moves are plain, so that a table pins them.
    enum class Flood {
        None,       // the owner reads first
        Taking,     // the owner was busy: the reader takes the bytes
        TakingFull, // the same, in a flood that filled the buffer
        OwnerFull,  // the owner reads first again, in a flood that filled the buffer
    };
    // What moves a flood on.
    enum class FloodEvent {
        OwnerBusy,    // bytes waited a moment and the owner read none of them
        OwnerKeepsUp, // it took all it was told of, and bytes come at an answer's pace
        BufferFilled, // either thread's read filled the buffer
        Quiet,        // nothing came for QuietMs
    };
    // The flood after event, or now when the event does not move it.
    static Flood next(Flood now, FloodEvent event);
    static bool takes(Flood flood) { return flood == Flood::Taking || flood == Flood::TakingFull; }
    static bool filled(Flood flood)
    {
        return flood == Flood::TakingFull || flood == Flood::OwnerFull;
    }

private:
    // Moves the flood on by event (from either thread); the owner hears when it reads first
    // again.
    void shift(FloodEvent event);

    // Which thread reads: the owner, the reader, or the owner once the reader has stopped.
    enum class Side { Owner, Thread, Closing };
    // The one read loop: reads until the driver is empty, most bytes came or (but when closing)
    // the buffer is full. The bytes taken, -1 when the device ended. On the reader's thread each
    // arrival is news.
    qsizetype readDevice(Side side, qsizetype most);
    void noteRead(Side side, const char *data, qsizetype size);

    void run();
    // Bytes wait, or the device ends: reads them now or leaves them to the owner; false once
    // the device has ended.
    bool serve(short deviceEvents);
    bool ownerIsBusy();
    // During a flood: the owner has taken all it was told of, and bytes come at an answer's or a
    // line's pace, not in bulk; it may as well read them itself, at once.
    bool ownerKeepsUp() const;
    // How long the reader's poll may wait: for ever while no flood goes on, else until the flood
    // would count as paused or over, or held-back news is due.
    int waitMs(bool held) const;
    qint64 quietMs() const;
    void append(const char *data, qsizetype size);
    void noteNews();
    // noteNews() for bytes held back, or read within the stretch's budget.
    void tellNews();
    // While a flood that filled the buffer seems to have paused: once for each pause, the owner
    // hears of what is left, if anything.
    void notePause();
    void wake();

    // The news the owner has not taken yet.
    enum NewsBit { NewsTold = 1, NewsBytes = 2, NewsPause = 4 };
    // The reader's thread only: the stretch of NewsSpacingMs in which its news is counted.
    struct Stretch
    {
        std::chrono::steady_clock::time_point start;
        qsizetype bytes = 0;
        bool lastFull = false; // the stretch before brought more than the news budget
        bool held = false;     // bytes read wait for the stretch's end to be told
    };

    const qsizetype m_limit;
    int m_fd = -1;
    int m_wakeFd = -1;
    std::thread m_thread;
    std::function<void()> m_onNews;
    std::atomic<bool> m_stop{false};
    std::atomic<Flood> m_flood{Flood::None};
    std::atomic<int> m_news{0};
    // Reads in which the owner's thread got bytes.
    std::atomic<quint64> m_ownerReads{0};
    // When either thread last read bytes (steady clock, ms).
    std::atomic<qint64> m_lastReadMs{0};
    std::atomic<int> m_endErrno{0};
    Stretch m_stretch;
    qint64 m_pauseFor = -1; // the reader's thread only: the last read whose pause was looked at
    std::mutex m_readOrder; // one reader of the descriptor at a time, so bytes keep their order
    mutable std::mutex m_bufferLock;
    // Under m_bufferLock: the bytes read, and whether a pause in their flood was told.
    QByteArray m_buffer;
    bool m_paused = false;
    qsizetype m_available = 0; // the owner's thread only
};

} // namespace Platform
