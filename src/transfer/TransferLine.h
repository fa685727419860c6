#pragma once

#include "transfer/ModemCoroutine.h"

#include <QByteArray>

#include <atomic>

class ModemLink;

// The line a transfer's thread uses for the whole run, and that thread's one wait: for bytes, a
// wake-up (a cancel, an abandon, the line's end) or the protocol's deadline. All but wake() and a
// subclass's owner calls run on the transfer's thread.
class TransferLine
{
public:
    TransferLine();
    virtual ~TransferLine();
    TransferLine(const TransferLine &) = delete;
    TransferLine &operator=(const TransferLine &) = delete;

    enum class RunEnd { Finished, Stopped, LineEnded };
    // Runs root on link over this line, moving bytes and the clock in and writing what it says,
    // until it has finished, stop is set, limitMs have passed (-1: no limit; then it counts as
    // stopped) or the line has ended.
    RunEnd run(ModemLink &link, ModemCoroutine<void> root, const std::atomic<bool> &stop,
               qint64 limitMs = -1);

    // Waits up to timeoutMs (-1: no limit) for bytes (forInput) or only for a wake-up; true when
    // bytes may be there to read().
    virtual bool wait(int timeoutMs, bool forInput) = 0;
    // What the line holds now, all of it, without waiting.
    virtual QByteArray read() = 0;
    // Writes all of data and waits until it has left the line's own driver, at most for twice its
    // time on the line and a second; false when it could not.
    virtual bool write(const QByteArray &data) = 0;
    // Throws away what was written and has not left yet, where the line keeps such a queue.
    virtual void dropUnsent() {}
    // No byte comes any more (the device hung up, the connection closed): what was read is all.
    bool ended() const { return m_ended; }
    void setEnded();
    // From any thread: the wait (or a write's wait for room) returns at once.
    void wake();
    // From any thread: writes stop (they fail) until allowed again; the protocol is being ended.
    void interruptWrites();
    void allowWrites() { m_writesInterrupted = false; }
    bool writesInterrupted() const { return m_writesInterrupted; }
    // From any thread, as wake(): the transfer is being cancelled, so a write waits for room (or
    // for its bytes to leave) only a moment more, and so do the next ones.
    void hurryWrites();
    bool writesHurried() const { return m_writesHurried || m_writesInterrupted; }

protected:
    // Clears a wake-up that a poll on wakeFd() has seen.
    void takeWake();
    int wakeFd() const { return m_wakeFd; }

private:
    int m_wakeFd = -1;
    std::atomic<bool> m_ended{false};
    std::atomic<bool> m_writesInterrupted{false};
    std::atomic<bool> m_writesHurried{false};
};
