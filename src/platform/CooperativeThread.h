#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>

namespace Platform {

// Thrown out of a suspension point of a killed thread; it unwinds the body and is caught by the
// thread itself. A body may catch it to clean up but should let it pass.
struct ThreadKilled
{
};

// A cooperative thread: a coroutine run on the main thread, interleaved with the event loop.
// It gives up control only at its own awaitables (sleep, yield, waitFor, waitUntil,
// waitForResume), so it never runs at the same time as the main thread and needs no locks.
// Suspend, resume and kill act at those points. Awaitables of other libraries inside a body
// bypass suspend and kill: bodies use only the ones of their thread.
class CooperativeThread : public QObject
{
    Q_OBJECT

public:
    // The numbers are those the rest of the program compares with.
    enum class ThreadState {
        Running = 0,
        Waiting = 1,
        Suspended = 2,
        Sleeping = 3,
        NotRunning = 4
    };
    Q_ENUM(ThreadState)

    using RunFunction = std::function<QCoro::Task<>(CooperativeThread &)>;
    using ExceptionHandler = std::function<void(std::exception_ptr)>;

    explicit CooperativeThread(QObject *parent = nullptr);
    // A running body is unwound (destructors of its locals run); none of its statements runs again.
    ~CooperativeThread() override;

    // The body; a subclass may override run() instead. Safe to change while a run is active:
    // the active run keeps the body it started with.
    void setRun(RunFunction body);

    // Starts a run that begins on the next event-loop pass. False when a run is active.
    bool start();
    // Holds the thread at its current or next suspension point until resume(). Pause is the
    // same operation under the other name callers use.
    void suspend();
    void pause() { suspend(); }
    // Lets a suspended thread go on (on the next event-loop pass).
    void resume();
    // Ends the run. From outside the thread the body is unwound before kill() returns; from
    // inside, the run ends at its next suspension point.
    void kill();

    ThreadState state() const;
    bool isRunning() const { return state() != ThreadState::NotRunning; }
    // True when the last run ended by kill() rather than by returning.
    bool wasKilled() const { return m_lastRunKilled; }

    // Queues a report for the main thread: userInterfaceUpdate() hands over every report queued
    // since the last one, in order, within UpdateEveryMs while the run goes on and on the next
    // event-loop pass once it has ended.
    void addUserInterfaceUpdate(const QVariantMap &data);

    // The thread whose body is executing now, or nullptr on the main thread's own turn.
    static CooperativeThread *current();
    static constexpr int UpdateEveryMs = 10;
    // Receives exceptions (other than ThreadKilled) that escape a body; by default logged.
    static void setExceptionHandler(ExceptionHandler handler);

    class Awaiter;

    // Suspension points, each awaited with co_await inside the body.
    // Resumes no earlier than ms milliseconds from now (the next pass for 0). State Sleeping.
    Awaiter sleep(int ms);
    // Resumes on the next event-loop pass. State Running.
    Awaiter yield();
    // Resumes when predicate() holds (checked every pollMs) or after timeoutMs (negative: no
    // limit). Result: whether the predicate held. Returns at once when it holds already.
    Awaiter waitUntil(std::function<bool()> predicate, int timeoutMs = -1, int pollMs = 1);
    // Resumes after sender emits signal or after timeoutMs (negative: no limit). Result: whether
    // the signal came.
    template<typename Sender, typename Signal>
    Awaiter waitFor(const Sender *sender, Signal signal, int timeoutMs = -1);
    // As waitFor, but the body goes on inside the emission, a pass of the event loop sooner.
    // Only for signals the event loop emits from its own dispatch (a socket notifier's or a
    // timer's handler) with nothing of the emitter running after them: there the body's stack is
    // what it would be after a pass. A suspended thread still waits for resume().
    template<typename Sender, typename Signal>
    Awaiter waitForInDispatch(const Sender *sender, Signal signal, int timeoutMs = -1);
    // Suspends itself until someone calls resume(). State Suspended.
    Awaiter waitForResume();

signals:
    // Emitted when a run ends, by returning, by an exception or by kill().
    void finished();
    void userInterfaceUpdate(const QList<QVariantMap> &data);

protected:
    virtual QCoro::Task<> run();

private:
    enum class WaitKind { Yield, Sleep, Signal, Predicate, Resume };
    struct Run;
    using Connector = std::function<QMetaObject::Connection(std::function<void()>)>;

    static QCoro::Task<> runWrapper(std::shared_ptr<Run> run, std::shared_ptr<RunFunction> body);
    void park(std::coroutine_handle<> handle, const Awaiter &awaiter);
    void onTimer();
    void markReady(bool result);
    void resumeNow();
    void stopWaitSources();
    void runFinished(bool killed);
    Awaiter makeAwaiter(WaitKind kind, int ms);
    void deliverUserInterfaceUpdates();

    std::shared_ptr<Run> m_run;
    std::shared_ptr<RunFunction> m_body;
    QCoro::Task<> m_task;
    QTimer m_timer;
    QMetaObject::Connection m_signalConnection;
    std::function<bool()> m_predicate;
    QDeadlineTimer m_deadline;
    int m_pollMs = 1;
    bool m_suspended = false;
    bool m_lastRunKilled = false;
    QList<QVariantMap> m_updates;
    // Reports of a busy run go in bunches: one per event-loop pass would wake the loop each time.
    QTimer m_updateTimer;

    static CooperativeThread *s_current;
    static ExceptionHandler s_exceptionHandler;
};

class CooperativeThread::Awaiter
{
public:
    bool await_ready();
    void await_suspend(std::coroutine_handle<> handle);
    bool await_resume();

private:
    friend class CooperativeThread;
    std::shared_ptr<Run> m_run;
    WaitKind m_kind = WaitKind::Yield;
    int m_ms = 0;
    int m_pollMs = 1;
    bool m_inDispatch = false;
    std::function<bool()> m_predicate;
    Connector m_connect;
};

template<typename Sender, typename Signal>
CooperativeThread::Awaiter CooperativeThread::waitFor(const Sender *sender, Signal signal,
                                                      int timeoutMs)
{
    Awaiter awaiter = makeAwaiter(WaitKind::Signal, timeoutMs);
    awaiter.m_connect = [this, sender, signal](std::function<void()> slot) {
        return QObject::connect(sender, signal, this, [slot] { slot(); });
    };
    return awaiter;
}

template<typename Sender, typename Signal>
CooperativeThread::Awaiter CooperativeThread::waitForInDispatch(const Sender *sender, Signal signal,
                                                                int timeoutMs)
{
    Awaiter awaiter = waitFor(sender, signal, timeoutMs);
    awaiter.m_inDispatch = true;
    return awaiter;
}

} // namespace Platform
