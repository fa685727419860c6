/*
 * Polls a transfer's status over D-Bus from a thread of its own and judges the collected samples.
 * ask() appends timed samples under m_lock, waitFinal() sleeps on m_changed until one of them is
 * final, and finalityFault() goes through a list of them for a late or changing result. Samples
 * are kept only from begin() on, so it has to come before waitFinal().
 */
#include "StatusWatch.h"

#include "ProcessMemory.h"
#include "ScriptingCall.h"

#include <QFile>

#include <unistd.h>

namespace Soak {

namespace {

// The resident size is read every tenth question: five times a second.
constexpr int MemoryEvery = 10;
// The statuses of a transfer under way (starting, transferring) and of the user's cancel.
constexpr qint64 UserCanceled = -10;
constexpr qint64 Failed = -1;

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

// Anything from -1 up is a result, as is -10; -2, for instance, still counts as under way.
bool isFinalStatus(qint64 status)
{
    return status >= Failed || status == UserCanceled;
}

// The thread runs ask() at once, so every member it uses must be initialized before m_thread.
StatusWatch::StatusWatch(const QDBusConnection &bus, qint64 window, pid_t program)
    : m_bus(bus)
    , m_window(window)
    , m_program(program)
    , m_thread([this] { ask(); })
{}

StatusWatch::~StatusWatch()
{
    stop();
}

void StatusWatch::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Set under the lock, so a waiter cannot miss it between testing m_stop and going to
        // sleep.
        m_stop = true;
    }
    m_changed.notify_all();
    // Lets the destructor call this again after an explicit stop().
    if (m_thread.joinable())
        m_thread.join();
}

void StatusWatch::begin()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_samples.clear();
    m_begun = Clock::now();
}

void StatusWatch::markGone(Clock::time_point at)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The first time given stands; later calls change nothing.
    if (!m_gone)
        m_gone = at;
}

std::optional<Clock::time_point> StatusWatch::gone() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_gone;
}

QList<StatusWatch::Sample> StatusWatch::samples() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_samples;
}

// Reads m_gone without locking, so the caller must hold m_lock. A question asked once the program
// was gone is final even without a reply.
bool StatusWatch::finalSample(const Sample &sample) const
{
    return (m_gone && sample.asked >= *m_gone) || (sample.replied && isFinalStatus(sample.status));
}

// Gives the oldest final sample, or nothing if the deadline or stop() comes first.
std::optional<StatusWatch::Sample> StatusWatch::waitFinal(Clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(m_lock);
    std::optional<Sample> found;
    m_changed.wait_until(lock, deadline, [&] {
        for (const Sample &sample : m_samples) {
            if (finalSample(sample)) {
                found = sample;
                return true;
            }
        }
        return m_stop;
    });
    return found;
}

void StatusWatch::ask()
{
    Clock::time_point due = Clock::now();
    for (int round = 0;; ++round) {
        Sample sample;
        sample.asked = Clock::now();
        // Only the wait's own lateness: a slow answer from the program delays the next question
        // as well, and must not count for the machine.
        sample.late = std::chrono::duration_cast<std::chrono::milliseconds>(sample.asked - due);
        due = sample.asked + std::chrono::milliseconds(StatusEveryMs);
        const QVariant status =
            scriptingCall(m_bus, QStringLiteral("flst"), {m_window}, &sample.replied);
        sample.answered = Clock::now();
        sample.status = status.toLongLong();
        if (round % MemoryEvery == 0)
            m_peakKb = qMax(m_peakKb.load(), ProcessMemory::statusKb(m_program, "VmRSS"));
        // With a 20 ms period, a question asked at 0 and answered at 50 makes the next one due at
        // 50; asked at 53, it is 3 ms late, not 33.
        due = qMax(due, sample.answered);
        std::unique_lock<std::mutex> lock(m_lock);
        // A question asked before begin() may be answered after it, and would carry an earlier
        // status.
        if (m_begun && sample.asked >= *m_begun)
            m_samples.append(sample);
        m_changed.notify_all();
        if (m_changed.wait_until(lock, due, [this] { return m_stop; }))
            return;
    }
}

QString finalityFault(const QList<StatusWatch::Sample> &samples,
                      std::optional<Clock::time_point> endKnown,
                      std::optional<Clock::time_point> gone)
{
    const auto isGone = [&](const StatusWatch::Sample &s) { return gone && s.asked >= *gone; };
    const auto final = [&](const StatusWatch::Sample &s) {
        return isGone(s) || (s.replied && isFinalStatus(s.status));
    };
    // A question asked after the end was known, and its time to decide, read no result.
    std::chrono::milliseconds lateness{0};
    for (const StatusWatch::Sample &s : samples) {
        if (!endKnown || s.asked < *endKnown)
            continue;
        // The allowance only grows: samples late by 5, 40 and 10 ms get 5, 40 and 40 ms extra.
        lateness = qMax(lateness, s.late);
        if (s.asked > *endKnown + std::chrono::milliseconds(FinalWithinMs) + lateness && !final(s))
            return QStringLiteral("%1 %2 s after the end was known")
                .arg(s.replied ? QStringLiteral("status %1").arg(s.status)
                               : QStringLiteral("no answer"))
                .arg(secondsBetween(*endKnown, s.asked), 0, 'f', 2);
    }
    // Without a final sample, first reaches the end and the next loop does nothing.
    qsizetype first = 0;
    while (first < samples.size() && !final(samples[first]))
        ++first;
    for (qsizetype i = first + 1; i < samples.size(); ++i) {
        const StatusWatch::Sample &s = samples[i];
        // Replied statuses -2, 3, 3, -2 give "status 3 became -2". Unanswered questions and those
        // after the program went are no change.
        if (!isGone(s) && s.replied && s.status != samples[first].status)
            return QStringLiteral("status %1 became %2 %3 s later")
                .arg(samples[first].status)
                .arg(s.status)
                .arg(secondsBetween(samples[first].asked, s.asked), 0, 'f', 2);
    }
    return QString();
}

} // namespace Soak
