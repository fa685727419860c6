#pragma once

// The window's transfer status as a script sees it: FileTransferStatus asked every
// StatusEveryMs on a thread of its own, each answer kept with the moments its question went and
// its reply came, and the program's resident size now and then. From these the checks tell
// whether the result was final in time and stayed so.
#include <QDBusConnection>
#include <QList>
#include <QString>

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace Soak {

using Clock = std::chrono::steady_clock;

// A transfer's status is final once it is a result (failed, the peer's cancel, a success) or the
// user's cancel.
bool isFinalStatus(qint64 status);

class StatusWatch
{
public:
    // A question every 20 ms: the 0.2 s the result has is ten of them.
    static constexpr int StatusEveryMs = 20;

    struct Sample
    {
        Clock::time_point asked;
        Clock::time_point answered;
        bool replied = false;
        qint64 status = 0;
        // How much later than due the question went: the machine's own lateness, as the soak
        // meets it, outside the program.
        std::chrono::milliseconds late{0};
    };

    StatusWatch(const QDBusConnection &bus, qint64 window, pid_t program);
    ~StatusWatch();
    StatusWatch(const StatusWatch &) = delete;
    StatusWatch &operator=(const StatusWatch &) = delete;

    // The transfer has been started: what was read before is not its status.
    void begin();
    // The window closed or the program was ended, by the soak: from this moment on its status
    // counts as final, whatever is read.
    void markGone(Clock::time_point at);
    // Waits until a final status was read, or the deadline has passed; the first final sample.
    std::optional<Sample> waitFinal(Clock::time_point deadline);
    // Stops asking (the next transfer is about to start).
    void stop();
    QList<Sample> samples() const;
    std::optional<Clock::time_point> gone() const;
    qint64 peakResidentKb() const { return m_peakKb; }

private:
    void ask();
    bool finalSample(const Sample &sample) const;

    const QDBusConnection m_bus;
    const qint64 m_window;
    const pid_t m_program;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    QList<Sample> m_samples;
    std::optional<Clock::time_point> m_gone;
    bool m_stop = false;
    std::optional<Clock::time_point> m_begun;
    std::atomic<qint64> m_peakKb{0};
    std::thread m_thread;
};

// The checks on a run's samples: the first final status and whether it changed afterwards, and
// whether a question asked more than FinalWithinMs after the end was known still read a running
// transfer. A busy machine is late for the program as for the soak: the time allowed grows by the
// latest the questions went meanwhile. Empty text when the result was in time and stayed.
constexpr int FinalWithinMs = 200;
QString finalityFault(const QList<StatusWatch::Sample> &samples,
                      std::optional<Clock::time_point> endKnown,
                      std::optional<Clock::time_point> gone);

} // namespace Soak
