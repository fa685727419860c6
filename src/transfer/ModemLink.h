#pragma once

#include "transfer/ModemCoroutine.h"

#include <QByteArray>

#include <coroutine>
#include <limits>

struct ModemState;

// The byte channel of one transfer, between the protocol code and whatever moves bytes and time
// (the transfer thread over a connection, or a test over a virtual line). The protocol awaits
// getc, putc and sleep; the driver feeds the bytes it reads, writes what output() holds, sets the
// clock and calls resume() once ready() says the wait is over. No sockets and no timers here.
class ModemLink
{
public:
    enum class Wait { None, Read, Drain, Write, Sleep, Finished };
    static constexpr qint64 AllBytes = std::numeric_limits<qint64>::max();
    // Bytes fed and not yet taken that the link holds at most: a peer that floods the line waits
    // in its own buffers (the driver's, the socket's) until the protocol takes some.
    static constexpr qsizetype InputLimit = 256 * 1024;
    // A burst of noise read at once holds no more: the rest is the next burst.
    static constexpr qsizetype BurstLimit = 64 * 1024;

    explicit ModemLink(ModemState &state);
    ModemLink(const ModemLink &) = delete;
    ModemLink &operator=(const ModemLink &) = delete;

    // --- The driver's side ---
    // Runs root from its start up to its first wait.
    void start(ModemCoroutine<void> root, qint64 nowMs);
    bool finished() const { return m_wait == Wait::Finished; }
    // Ends the protocol where it waits (its files are closed as its frames go).
    void stop();
    Wait waiting() const { return m_wait; }
    void setNow(qint64 nowMs) { m_now = nowMs; }
    qint64 now() const { return m_now; }
    // Bytes the current wait still takes from the line: none unless reading.
    qint64 wantedBytes() const;
    void feed(const QByteArray &bytes);
    // Whether the driver should read the line for it now (it holds less than InputLimit).
    bool wantsInput() const { return held() < InputLimit; }
    // The bytes to write for a Write wait; written() reports that they went (or failed).
    QByteArray output() const { return m_output; }
    void written(bool ok);
    // The clock reading at which the wait ends by itself; -1 when only the driver ends it.
    qint64 wakeAt() const;
    bool ready() const;
    // Goes on from a wait that is over, up to the next one.
    void resume();
    // Bytes fed but never taken by the protocol.
    QByteArray unread() const { return m_input.mid(m_taken); }
    // The peer has said something since our last write, or is known to wait for our next word.
    bool heard() const { return m_heard; }
    void setHeard(bool heard) { m_heard = heard; }
    // The peer has said anything at all on this link.
    bool heardAtAll() const { return m_lastFedAt >= 0; }
    // The peer was heard from within the state's time-out, or the transfer started less than that
    // ago: it is still in the transfer.
    bool peerPresent() const;
    void setPeerPresent(bool present);

    // --- The protocol's side ---
    struct WaitBase;
    struct ReadAwaiter;
    struct WriteAwaiter;
    struct SleepAwaiter;
    // Up to count bytes: at once when they are there, else when they came, timeoutSeconds passed
    // or the state's Cancel is set. Posts the count read.
    ReadAwaiter getc(int count, int timeoutSeconds);
    // The same with a wait of milliseconds.
    ReadAwaiter getcWithin(int count, qint64 timeoutMs);
    // Writes data (posting its count first); true unless the driver reported a write error.
    WriteAwaiter putc(const QByteArray &data);
    // A sleep that only its time ends (telling the peer).
    SleepAwaiter sleep(int ms);
    // A sleep that the state's Cancel ends.
    SleepAwaiter pause(int ms);
    // After a receive that did not end whole: throws away what the sender still had on the way,
    // until the line is quiet, or endedAt (the clock when the result was decided) lies a couple
    // of seconds back, or the line is wanted.
    ModemCoroutine<qint64> dropLeftovers(qint64 endedAt);
    // Everything the line holds now, without waiting for more (the driver feeds all of it first).
    ReadAwaiter drain();
    // What the line holds and brings until it has been silent for quietMs, or limitMs passed, or
    // BurstLimit bytes came, or (when cancellable) the state's Cancel is set, or the burst holds
    // stopAt (when given): one burst of noise, or of answers owed to earlier bytes. The burst
    // begins with start, bytes of it already read.
    ModemCoroutine<QByteArray> readUntilQuiet(qint64 quietMs, qint64 limitMs,
                                              bool cancellable = true,
                                              const QByteArray &stopAt = QByteArray(),
                                              QByteArray start = QByteArray());
    // Up to count bytes, for as long as they keep coming: the read ends once gapMs pass without
    // a byte, limitMs passed or the state's Cancel is set.
    ModemCoroutine<QByteArray> getcSteady(int count, qint64 gapMs, qint64 limitMs);
    // Puts bytes back in front of what is still to be read.
    void unread(const QByteArray &bytes);
    // Tells the peer that the transfer ends here with the cancel sequence (CAN bytes, then as many
    // backspaces), after the answer to our last bytes (for a moment), and only to a peer still
    // present; again (twice at most) while it still shows the transfer within a second and a half
    // of the last telling (afterBlockMs after an unanswered block of ours, whose rest may still
    // be on its way). Clears the state's tellPeer once said. Neither Cancel nor a wanted line cuts
    // it short: it takes under three seconds when the peer leaves, six at most (afterBlockMs
    // left as it is).
    // After a block of ours that the peer has not answered: the cancel may follow the rest of it
    // still on its way (a 1 KiB block takes 1.1 s at 9600 baud, and over TCP we cannot see when it
    // has left), and a receiver that finds the block spoilt (the cancel completing it, or noise)
    // asks again only after a quiet second.
    static constexpr qint64 RetellAfterBlockMs = 2400;
    ModemCoroutine<void> Abort(qint64 afterBlockMs = RetellAfterBlockMs);

private:
    qsizetype held() const { return m_input.size() - m_taken; }
    QByteArray take(qint64 count);
    // What the peer says from within ms until the line is quiet again (0.3 s at most after its
    // first word), or BurstLimit bytes of it: a peer that says that much floods. Cancel does not
    // end this wait.
    ModemCoroutine<QByteArray> hear(qint64 ms);
    // Whether bytes show the peer still in the transfer: a receiver's answers alone (a shell's
    // output is text), or the start of a sender's next block.
    bool showsTransfer(const QByteArray &heard) const;

    ModemState &m_state;
    ModemCoroutine<void> m_root;
    std::coroutine_handle<> m_handle;
    Wait m_wait = Wait::None;
    qint64 m_now = 0;
    qint64 m_deadline = -1;
    qint64 m_count = 0;
    bool m_writeOk = true;
    bool m_writeDone = false;
    bool m_cancellable = true;
    bool m_keepsLine = false;
    bool m_heard = false;
    qint64 m_lastHeardAt = -1;
    qint64 m_lastFedAt = -1;
    QByteArray m_input;
    qsizetype m_taken = 0; // bytes at the front of m_input already taken
    QByteArray m_output;
};

struct ModemLink::WaitBase
{
    ModemLink *link = nullptr;
    Wait kind = Wait::None;
    qint64 count = 0;
    qint64 deadline = -1;
    bool cancellable = true; // the state's Cancel ends the wait (reads and pauses)
    bool keepsLine = false;  // it goes on when the line is wanted back (telling the peer)

    bool await_ready() const;
    void await_suspend(std::coroutine_handle<> handle);
};

struct ModemLink::ReadAwaiter : WaitBase
{
    QByteArray await_resume();
};

struct ModemLink::WriteAwaiter : WaitBase
{
    bool await_resume();
};

struct ModemLink::SleepAwaiter : WaitBase
{
    void await_resume() {}
};
