/*
 * Runs a coroutine as a thread-like body on the Qt event loop, in turn with the other work there.
 * start() launches runWrapper(), which awaits the body; a wait in the body builds an Awaiter, and
 * park() stores the coroutine's handle and arms a timer or signal for it. When the wait ends,
 * markReady() records the outcome and resumeNow() continues the coroutine, unless the thread is
 * suspended. Killing or destroying the thread resumes a parked coroutine too, but await_resume()
 * then throws ThreadKilled, so the body unwinds and its locals are destroyed.
 */
#include "platform/CooperativeThread.h"

#include <QDebug>

#include <algorithm>

namespace Platform {

// One run of the thread. The coroutine frames share it, so they can tell that the thread object
// is gone without touching it.
struct CooperativeThread::Run
{
    CooperativeThread *thread = nullptr; // nullptr once the thread object is destroyed
    std::coroutine_handle<> handle;      // the coroutine parked at a suspension point
    ThreadState waitState = ThreadState::Running;
    WaitKind kind = WaitKind::Yield;
    bool ready = false;  // the wait is over; the coroutine may go on
    bool result = false; // what the suspension point returns
    // Once set, each further wait through an Awaiter throws ThreadKilled at once, even if the body
    // has caught an earlier one.
    bool killed = false;
    bool finished = false;
};

CooperativeThread *CooperativeThread::s_current = nullptr;
CooperativeThread::ExceptionHandler CooperativeThread::s_exceptionHandler;

namespace {

void reportException(const CooperativeThread::ExceptionHandler &handler, std::exception_ptr error)
{
    if (handler) {
        handler(error);
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        qWarning() << "Cooperative thread ended by an exception:" << e.what();
    } catch (...) {
        qWarning() << "Cooperative thread ended by an unknown exception";
    }
}

} // namespace

CooperativeThread::CooperativeThread(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &CooperativeThread::onTimer);
    m_updateTimer.setSingleShot(true);
    m_updateTimer.setInterval(UpdateEveryMs);
    connect(&m_updateTimer, &QTimer::timeout, this,
            &CooperativeThread::deliverUserInterfaceUpdates);
}

CooperativeThread::~CooperativeThread()
{
    const std::shared_ptr<Run> run = m_run;
    if (!run || run->finished)
        return;
    // Cut loose before the coroutine is resumed: the cleared pointer makes await_resume() throw
    // and makes runWrapper() skip runFinished(), so finished() is not emitted from a destructor.
    run->thread = nullptr;
    run->killed = true;
    stopWaitSources();
    if (s_current == this)
        s_current = nullptr;
    if (!run->handle)
        return; // executing now: it ends at its next suspension point without touching us
    const std::coroutine_handle<> handle = std::exchange(run->handle, {});
    CooperativeThread *previous = s_current;
    s_current = nullptr;
    handle.resume();
    s_current = previous;
}

void CooperativeThread::setRun(RunFunction body)
{
    // A running wrapper holds the old function through its own pointer, so a new body set during a
    // run takes effect at the next start().
    m_body = std::make_shared<RunFunction>(std::move(body));
}

bool CooperativeThread::start()
{
    if (isRunning())
        return false;
    m_suspended = false;
    m_lastRunKilled = false;
    m_run = std::make_shared<Run>();
    m_run->thread = this;
    // The QCoro task runs at once up to its first yield(), which takes its run from m_run and
    // parks through run->thread, so both must be set by now.
    m_task = runWrapper(m_run, m_body);
    return true;
}

void CooperativeThread::suspend()
{
    // Only the flag changes: a wait in progress keeps its timer or signal, and its outcome is kept
    // until resume().
    if (isRunning() && !m_run->killed)
        m_suspended = true;
}

void CooperativeThread::resume()
{
    if (!m_suspended)
        return;
    m_suspended = false;
    // A wait that ended during the suspension has stopped its sources, so nothing else would wake
    // the coroutine. With sleep(100) suspended at 50 ms, resume() at 80 leaves the running timer
    // to end it at 100, while resume() at 300 starts a zero timer here.
    if (m_run && m_run->handle && m_run->ready)
        m_timer.start(0);
}

void CooperativeThread::kill()
{
    if (!isRunning() || m_run->killed)
        return;
    m_run->killed = true;
    m_suspended = false;
    if (!m_run->handle)
        return; // executing now: it ends at its next suspension point
    stopWaitSources();
    // A parked body unwinds inside this call, so finished() can be emitted before kill() returns.
    resumeNow();
}

CooperativeThread::ThreadState CooperativeThread::state() const
{
    if (!m_run || m_run->finished)
        return ThreadState::NotRunning;
    if (m_suspended)
        return ThreadState::Suspended;
    return m_run->waitState;
}

void CooperativeThread::addUserInterfaceUpdate(const QVariantMap &data)
{
    // The first report starts the timer and later ones join without restarting it, so a steady
    // stream cannot postpone delivery.
    if (m_updates.isEmpty())
        m_updateTimer.start();
    m_updates.append(data);
}

void CooperativeThread::deliverUserInterfaceUpdates()
{
    const QList<QVariantMap> updates = std::exchange(m_updates, {});
    if (!updates.isEmpty())
        emit userInterfaceUpdate(updates);
}

CooperativeThread *CooperativeThread::current()
{
    return s_current;
}

void CooperativeThread::setExceptionHandler(ExceptionHandler handler)
{
    s_exceptionHandler = std::move(handler);
}

CooperativeThread::Awaiter CooperativeThread::sleep(int ms)
{
    return makeAwaiter(WaitKind::Sleep, std::max(0, ms));
}

CooperativeThread::Awaiter CooperativeThread::yield()
{
    return makeAwaiter(WaitKind::Yield, 0);
}

CooperativeThread::Awaiter CooperativeThread::waitUntil(std::function<bool()> predicate,
                                                        int timeoutMs, int pollMs)
{
    // A negative timeout waits for ever; a negative poll interval counts as 0.
    Awaiter awaiter = makeAwaiter(WaitKind::Predicate, timeoutMs);
    awaiter.m_predicate = std::move(predicate);
    awaiter.m_pollMs = std::max(0, pollMs);
    return awaiter;
}

CooperativeThread::Awaiter CooperativeThread::waitForResume()
{
    return makeAwaiter(WaitKind::Resume, 0);
}

QCoro::Task<> CooperativeThread::run()
{
    co_return;
}

CooperativeThread::Awaiter CooperativeThread::makeAwaiter(WaitKind kind, int ms)
{
    Awaiter awaiter;
    awaiter.m_run = m_run;
    awaiter.m_kind = kind;
    awaiter.m_ms = ms;
    return awaiter;
}

// Both pointers are taken by value, so the coroutine frame keeps the run and the body alive even
// after the thread object is gone.
QCoro::Task<> CooperativeThread::runWrapper(std::shared_ptr<Run> run,
                                            std::shared_ptr<RunFunction> body)
{
    bool killed = false;
    std::exception_ptr error;
    try {
        // A started thread first runs on the next pass, never inside start().
        co_await run->thread->yield();
        if (body && *body)
            co_await (*body)(*run->thread);
        else
            co_await run->thread->run();
    } catch (const ThreadKilled &) {
        killed = true;
    } catch (...) {
        error = std::current_exception();
    }
    // Set before anything is reported, so state() gives NotRunning to the exception handler and to
    // slots of finished().
    run->finished = true;
    run->handle = {};
    if (error)
        reportException(s_exceptionHandler, error);
    if (run->thread)
        run->thread->runFinished(killed || run->killed);
}

void CooperativeThread::runFinished(bool killed)
{
    m_suspended = false;
    m_lastRunKilled = killed;
    stopWaitSources();
    // The run's last reports (its result) are not held back for a bunch.
    if (m_updateTimer.isActive()) {
        m_updateTimer.stop();
        // Queued, so the last reports arrive after finished().
        QMetaObject::invokeMethod(this, &CooperativeThread::deliverUserInterfaceUpdates,
                                  Qt::QueuedConnection);
    }
    emit finished();
}

void CooperativeThread::park(std::coroutine_handle<> handle, const Awaiter &awaiter)
{
    m_run->handle = handle;
    m_run->kind = awaiter.m_kind;
    m_run->ready = false;
    m_run->result = false;
    switch (awaiter.m_kind) {
    case WaitKind::Yield:
        m_run->waitState = ThreadState::Running;
        m_timer.start(0);
        break;
    case WaitKind::Sleep:
        m_run->waitState = ThreadState::Sleeping;
        m_timer.start(awaiter.m_ms);
        break;
    case WaitKind::Signal:
        m_run->waitState = ThreadState::Waiting;
        // markReady() drops this connection, so the first emission ends the wait and later ones
        // are ignored.
        m_signalConnection = awaiter.m_connect([this, inDispatch = awaiter.m_inDispatch] {
            markReady(true);
            if (m_suspended)
                return;
            if (inDispatch)
                resumeNow(); // may destroy this object: touch nothing of it afterwards
            else
                m_timer.start(0); // go on from the event loop, not from inside the emitter
        });
        if (awaiter.m_ms >= 0)
            m_timer.start(awaiter.m_ms);
        break;
    case WaitKind::Predicate:
        m_run->waitState = ThreadState::Waiting;
        m_predicate = awaiter.m_predicate;
        m_pollMs = awaiter.m_pollMs;
        m_deadline = awaiter.m_ms < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                      : QDeadlineTimer(awaiter.m_ms, Qt::PreciseTimer);
        m_timer.start(m_pollMs);
        break;
    case WaitKind::Resume:
        m_run->waitState = ThreadState::Suspended;
        m_suspended = true;
        // The wait counts as over at once; the suspended flag alone holds the coroutine until
        // resume().
        markReady(true);
        break;
    }
}

void CooperativeThread::onTimer()
{
    if (!m_run || !m_run->handle)
        return;
    if (!m_run->ready) {
        switch (m_run->kind) {
        case WaitKind::Yield:
        case WaitKind::Sleep:
            markReady(true);
            break;
        case WaitKind::Signal:
            markReady(false); // timed out
            break;
        case WaitKind::Predicate:
            // The condition is tested before the deadline, so a late success still counts. With a
            // timeout of 100 and polls every 30 ms the checks fall near 30, 60, 90 and 120, and
            // the last one gives up.
            if (m_predicate && m_predicate())
                markReady(true);
            else if (m_deadline.hasExpired())
                markReady(false);
            else
                m_timer.start(m_pollMs);
            break;
        case WaitKind::Resume:
            break;
        }
    }
    if (m_run->ready && !m_suspended)
        resumeNow();
}

void CooperativeThread::markReady(bool result)
{
    // Stopping first means that a signal and its timeout cannot both answer the same wait.
    stopWaitSources();
    m_run->result = result;
    m_run->ready = true;
}

void CooperativeThread::resumeNow()
{
    // The handle is taken out first: an empty one marks the coroutine as executing, which kill()
    // and the destructor test.
    const std::coroutine_handle<> handle = std::exchange(m_run->handle, {});
    if (!handle)
        return;
    m_run->waitState = ThreadState::Running;
    CooperativeThread *previous = s_current;
    s_current = this;
    handle.resume(); // may destroy this object: touch nothing of it afterwards
    s_current = previous;
}

void CooperativeThread::stopWaitSources()
{
    m_timer.stop();
    if (m_signalConnection)
        disconnect(m_signalConnection);
    m_signalConnection = {};
    m_predicate = {};
}

bool CooperativeThread::Awaiter::await_ready()
{
    if (!m_run || !m_run->thread || m_run->killed)
        return true;
    if (m_run->thread->m_suspended)
        return false; // suspended from inside: hold here even if the wait is already over
    // A condition that already holds continues the body directly, without a pass through the event
    // loop.
    if (m_kind == WaitKind::Predicate && m_predicate && m_predicate()) {
        m_run->result = true;
        return true;
    }
    return false;
}

void CooperativeThread::Awaiter::await_suspend(std::coroutine_handle<> handle)
{
    m_run->thread->park(handle, *this);
}

bool CooperativeThread::Awaiter::await_resume()
{
    if (!m_run || !m_run->thread || m_run->killed)
        throw ThreadKilled{};
    return m_run->result;
}

} // namespace Platform
