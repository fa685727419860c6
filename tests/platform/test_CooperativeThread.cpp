/*
 * Tests CooperativeThread, which runs a QCoro coroutine like a thread on the Qt event loop: the
 * body goes on until it awaits a yield, a sleep or a wait, and other code runs meanwhile. A test
 * hands over a body with setRun, calls start and then spins the event loop with QTest::qWaitFor or
 * qWait, because the body does not run inside start. Bodies report through the test's locals,
 * captured by reference, so these must outlive the run. Together the tests fix the order of turns,
 * the reported states, and what suspend, kill, restart and destruction do to a suspended body.
 */
#include "platform/CooperativeThread.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using Platform::CooperativeThread;
using State = Platform::CooperativeThread::ThreadState;

namespace {

// Sets a flag when destroyed, to show that a body's locals were cleaned up.
struct Sentinel
{
    // The destructor writes through this pointer, so the flag must outlive the coroutine frame
    // that holds the sentinel.
    bool *destroyed;
    ~Sentinel() { *destroyed = true; }
};

// Keeps the event loop turning while it waits, since the threads advance only there. Gives false
// if the thread still runs after ms milliseconds.
bool waitUntilStopped(const CooperativeThread &thread, int ms = 5000)
{
    return QTest::qWaitFor([&] { return !thread.isRunning(); }, ms);
}

// A source of signals for the waits. As Q_OBJECT stands in a source file, the moc output has to be
// included at the end, or the signal would have no definition to link.
class Emitter : public QObject
{
    Q_OBJECT
signals:
    void ping(int value);
};

} // namespace

TEST(CooperativeThread, TwoThreadsInterleaveAtYields)
{
    QStringList log;
    CooperativeThread a, b;
    auto body = [&log](QString name) {
        // A coroutine lambda reads its captures from the lambda object and not from the coroutine
        // frame, so log and name are valid only as long as that object lives.
        return [&log, name](CooperativeThread &t) -> QCoro::Task<> {
            for (int i = 1; i <= 3; ++i) {
                log << name + QString::number(i);
                co_await t.yield();
            }
        };
    };
    a.setRun(body("a"));
    b.setRun(body("b"));
    ASSERT_TRUE(a.start());
    ASSERT_TRUE(b.start());
    EXPECT_TRUE(log.isEmpty()) << "a started thread must not run inside start()";
    ASSERT_TRUE(waitUntilStopped(a));
    ASSERT_TRUE(waitUntilStopped(b));
    // Each yield passes the turn on: a was started first and logs a1, its yield lets b log b1, and
    // then a goes on with a2.
    EXPECT_EQ(log, QStringList({"a1", "b1", "a2", "b2", "a3", "b3"}));
}

TEST(CooperativeThread, SleepersWakeInOrderOfTheirDeadlines)
{
    QStringList log;
    CooperativeThread slow, fast;
    slow.setRun([&](CooperativeThread &t) -> QCoro::Task<> {
        co_await t.sleep(80);
        log << "slow";
    });
    fast.setRun([&](CooperativeThread &t) -> QCoro::Task<> {
        co_await t.sleep(10);
        log << "fast";
    });
    QElapsedTimer clock;
    clock.start();
    // The thread with the longer sleep starts first, so the order of starting and the order of the
    // deadlines differ, and the log shows which one counts.
    slow.start();
    fast.start();
    ASSERT_TRUE(waitUntilStopped(slow));
    // The clock was started before either thread, so the whole sleep of 80 ms lies within the
    // measured time. An upper bound would fail on a busy machine.
    EXPECT_GE(clock.elapsed(), 80);
    EXPECT_EQ(log, QStringList({"fast", "slow"}));
}

TEST(CooperativeThread, ReportsItsStateAtEachKindOfSuspensionPoint)
{
    CooperativeThread thread;
    bool gate = false;
    Emitter emitter;
    QStringList reached;
    thread.setRun([&](CooperativeThread &t) -> QCoro::Task<> {
        reached << "sleep";
        co_await t.sleep(5000);
        reached << "predicate";
        // As a named local the predicate lives in the coroutine frame, and so lasts through the
        // whole wait.
        const std::function<bool()> open = [&] { return gate; };
        co_await t.waitUntil(open);
        reached << "signal";
        co_await t.waitFor(&emitter, &Emitter::ping);
        reached << "self";
        co_await t.waitForResume();
        reached << "end";
    });
    EXPECT_EQ(thread.state(), State::NotRunning);
    thread.start();
    EXPECT_EQ(thread.state(), State::Running);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reached.size() == 1; }));
    EXPECT_EQ(thread.state(), State::Sleeping);

    // Ends the first run inside its sleep of five seconds, so that body gets no further than its
    // first entry. The gate and the signal are left to the second run.
    thread.kill();
    EXPECT_EQ(thread.state(), State::NotRunning);

    // A second run, driven past each point in turn.
    reached.clear();
    thread.setRun([&](CooperativeThread &t) -> QCoro::Task<> {
        const std::function<bool()> open = [&] { return gate; };
        co_await t.waitUntil(open);
        reached << "predicate passed";
        co_await t.waitFor(&emitter, &Emitter::ping);
        reached << "signal passed";
        co_await t.waitForResume();
        reached << "end";
    });
    ASSERT_TRUE(thread.start());
    // Gives the body time to reach waitUntil. The gate is still closed, so it has to be waiting
    // there afterwards.
    QTest::qWait(20);
    EXPECT_EQ(thread.state(), State::Waiting);
    gate = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return reached.size() == 1; }));
    // The body logs its entry and starts the signal wait in one stretch, without a suspension
    // between. So once the entry is seen the wait is in place, and the ping below cannot come too
    // early.
    EXPECT_EQ(thread.state(), State::Waiting);
    emit emitter.ping(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reached.size() == 2; }));
    EXPECT_EQ(thread.state(), State::Suspended);
    QTest::qWait(20);
    EXPECT_EQ(reached.size(), 2);
    // waitForResume reports Suspended and not Waiting, the same state as a suspend from outside.
    // The event loop alone did not move the body on; resume does.
    thread.resume();
    ASSERT_TRUE(waitUntilStopped(thread));
    EXPECT_EQ(reached.last(), "end");
    EXPECT_FALSE(thread.wasKilled());
}

TEST(CooperativeThread, SuspendHoldsTheThreadUntilResume)
{
    CooperativeThread thread;
    int steps = 0;
    thread.setRun([&](CooperativeThread &t) -> QCoro::Task<> {
        for (int i = 0; i < 1000; ++i) {
            ++steps;
            // A thousand sleeps of 1 ms take at least a second, far longer than the 50 ms hold
            // below, so steps stands still because of the suspend and not because the body has
            // ended.
            co_await t.sleep(1);
        }
    });
    thread.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps >= 3; }));
    thread.suspend();
    EXPECT_EQ(thread.state(), State::Suspended);
    const int held = steps;
    QTest::qWait(50);
    EXPECT_EQ(steps, held);
    EXPECT_EQ(thread.state(), State::Suspended);
    thread.resume();
    EXPECT_NE(thread.state(), State::Suspended);
    // Asks for at least three more steps, which shows that the loop is running again and did not
    // just finish one pending sleep.
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps > held + 2; }));
    thread.kill();
}

TEST(CooperativeThread, WaitsReportTheirOutcome)
{
    struct Case
    {
        const char *name;
        bool fireSignal;
        bool setFlag;
        bool expectSignal;
        bool expectPredicate;
    };
    const Case cases[] = {
        {"both time out", false, false, false, false},
        {"both satisfied", true, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CooperativeThread thread;
        Emitter emitter;
        bool flag = false;
        // A wait gives 0 or 1, so -1 marks a wait that never returned and matches neither expected
        // value.
        int signalResult = -1;
        int predicateResult = -1;
        thread.setRun([&](CooperativeThread &t) -> QCoro::Task<> {
            signalResult = co_await t.waitFor(&emitter, &Emitter::ping, 60);
            const std::function<bool()> raised = [&] { return flag; };
            predicateResult = co_await t.waitUntil(raised, 60);
        });
        thread.start();
        // The signal at 10 ms falls into the first wait of 60 ms. The second wait starts about
        // then and lasts until about 70 ms, so the flag raised at 30 ms falls into it. Without
        // them each wait runs its full 60 ms and gives 0.
        if (c.fireSignal)
            QTimer::singleShot(10, &emitter, [&] { emit emitter.ping(7); });
        if (c.setFlag)
            QTimer::singleShot(30, &emitter, [&] { flag = true; });
        ASSERT_TRUE(waitUntilStopped(thread));
        EXPECT_EQ(signalResult, int(c.expectSignal));
        EXPECT_EQ(predicateResult, int(c.expectPredicate));
    }
}

TEST(CooperativeThread, SignalWaitInDispatchGoesOnInsideTheEmissionOnlyWhenAskedTo)
{
    for (bool inDispatch : {false, true}) {
        SCOPED_TRACE(inDispatch ? "in dispatch" : "plain");
        CooperativeThread thread;
        Emitter emitter;
        QList<CooperativeThread *> currentAtStep;
        QStringList log;
        thread.setRun([&](CooperativeThread &t) -> QCoro::Task<> {
            // Waits again at once: the emission that woke it must not wake it a second time.
            for (int i = 0; i < 3; ++i) {
                bool came = false;
                if (inDispatch)
                    came = co_await t.waitForInDispatch(&emitter, &Emitter::ping);
                else
                    came = co_await t.waitFor(&emitter, &Emitter::ping);
                log << QStringLiteral("step %1 %2").arg(i).arg(came);
                currentAtStep << CooperativeThread::current();
            }
        });
        thread.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return thread.state() == State::Waiting; }));
        emit emitter.ping(1);
        // No event loop has run since the emission. With waitForInDispatch the body has already
        // logged its step inside the emit call; with waitFor it goes on only in the qWait below.
        EXPECT_EQ(log.size(), inDispatch ? 1 : 0) << "where the body went on";
        QTest::qWait(20);
        // Still one step: the body is waiting again, and the ping that ended its first wait did
        // not count for the second, even where that wait began inside the emission.
        ASSERT_EQ(log, QStringList({"step 0 1"}));
        EXPECT_EQ(currentAtStep.value(0), &thread);
        EXPECT_EQ(CooperativeThread::current(), nullptr);
        for (int value : {2, 3}) {
            // Read before the emission, because in dispatch the log grows during emit and a later
            // reading would already include the step.
            const qsizetype before = log.size();
            emit emitter.ping(value);
            ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() > before; }));
        }
        ASSERT_TRUE(waitUntilStopped(thread));
        EXPECT_EQ(log, QStringList({"step 0 1", "step 1 1", "step 2 1"}));
    }
}

// One body goes through three waits that end in different ways: the first by its timeout, the
// second by a signal that comes while the thread is suspended, the third by kill.
TEST(CooperativeThread, SignalWaitInDispatchKeepsSuspendTimeoutAndKill)
{
    CooperativeThread thread;
    Emitter emitter;
    QStringList log;
    bool destroyed = false;
    thread.setRun([&](CooperativeThread &t) -> QCoro::Task<> {
        Sentinel sentinel{&destroyed};
        log << QString::number(co_await t.waitForInDispatch(&emitter, &Emitter::ping, 30));
        log << QString::number(co_await t.waitForInDispatch(&emitter, &Emitter::ping));
        co_await t.waitForInDispatch(&emitter, &Emitter::ping);
        log << "never";
    });
    thread.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() == 1; }));
    EXPECT_EQ(log.last(), "0") << "no signal: the wait times out";

    thread.suspend();
    emit emitter.ping(1);
    QTest::qWait(20);
    EXPECT_EQ(log.size(), 1) << "a suspended thread holds though its signal came";
    EXPECT_EQ(thread.state(), State::Suspended);
    thread.resume();
    EXPECT_EQ(log.size(), 1) << "resume goes on from the event loop";
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() == 2; }));
    EXPECT_EQ(log.last(), "1");

    ASSERT_EQ(thread.state(), State::Waiting);
    thread.kill();
    EXPECT_TRUE(destroyed);
    // The wait must have let go of the signal, since this ping would otherwise resume a coroutine
    // that no longer exists.
    emit emitter.ping(2);
    EXPECT_EQ(log.size(), 2);
    EXPECT_TRUE(thread.wasKilled());
}

TEST(CooperativeThread, PredicateThatAlreadyHoldsDoesNotWait)
{
    CooperativeThread thread;
    QStringList log;
    CooperativeThread other;
    other.setRun([&](CooperativeThread &) -> QCoro::Task<> {
        log << "other";
        co_return;
    });
    thread.setRun([&](CooperativeThread &t) -> QCoro::Task<> {
        log << "before";
        const std::function<bool()> always = [] { return true; };
        const bool held = co_await t.waitUntil(always, 0);
        log << (held ? "held" : "timed out");
    });
    thread.start();
    other.start();
    ASSERT_TRUE(waitUntilStopped(thread));
    ASSERT_TRUE(waitUntilStopped(other));
    // thread logs both of its entries before other gets a turn. So waitUntil tests the predicate
    // before it suspends, and neither gives up the turn nor times out, even with 0 ms allowed.
    EXPECT_EQ(log, QStringList({"before", "held", "other"}));
}

TEST(CooperativeThread, KillFromOutsideUnwindsTheBodyAtOnce)
{
    for (bool suspendFirst : {false, true}) {
        SCOPED_TRACE(suspendFirst ? "suspended" : "sleeping");
        CooperativeThread thread;
        bool destroyed = false;
        bool after = false;
        int finished = 0;
        QObject::connect(&thread, &CooperativeThread::finished, [&] { ++finished; });
        thread.setRun([&](CooperativeThread &t) -> QCoro::Task<> {
            Sentinel sentinel{&destroyed};
            co_await t.sleep(10000);
            after = true;
        });
        thread.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return thread.state() == State::Sleeping; }));
        if (suspendFirst)
            thread.suspend();
        thread.kill();
        // No event loop runs between kill and these checks, so the state change, the unwinding of
        // the body and the finished signal all have to happen inside the call.
        EXPECT_EQ(thread.state(), State::NotRunning);
        EXPECT_TRUE(destroyed);
        EXPECT_FALSE(after);
        EXPECT_EQ(finished, 1);
        EXPECT_TRUE(thread.wasKilled());
        thread.kill(); // a second kill of a stopped thread changes nothing
        EXPECT_EQ(finished, 1);
    }
}

TEST(CooperativeThread, KillFromInsideEndsAtTheNextSuspensionPoint)
{
    CooperativeThread thread;
    QStringList log;
    thread.setRun([&](CooperativeThread &t) -> QCoro::Task<> {
        // The body is executing here, so its frame cannot be destroyed yet. The kill takes effect
        // at the yield, from which the body does not return.
        t.kill();
        log << "still running";
        co_await t.yield();
        log << "never";
    });
    thread.start();
    ASSERT_TRUE(waitUntilStopped(thread));
    EXPECT_EQ(log, QStringList({"still running"}));
    EXPECT_TRUE(thread.wasKilled());
}

TEST(CooperativeThread, SuspendFromInsideHoldsAtTheNextPoint)
{
    CooperativeThread thread;
    QStringList log;
    thread.setRun([&](CooperativeThread &t) -> QCoro::Task<> {
        t.suspend();
        log << "before";
        const std::function<bool()> always = [] { return true; };
        // The predicate holds at once and would let the body straight through, but the suspend
        // asked for above still stops it here.
        co_await t.waitUntil(always);
        log << "after";
    });
    thread.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.isEmpty(); }));
    QTest::qWait(30);
    EXPECT_EQ(log, QStringList({"before"}));
    EXPECT_EQ(thread.state(), State::Suspended);
    thread.resume();
    ASSERT_TRUE(waitUntilStopped(thread));
    EXPECT_EQ(log, QStringList({"before", "after"}));
}

TEST(CooperativeThread, KillReachesIntoNestedCoroutines)
{
    CooperativeThread thread;
    bool outerCleaned = false;
    bool innerCleaned = false;
    bool returned = false;
    auto inner = [&](CooperativeThread &t) -> QCoro::Task<bool> {
        Sentinel sentinel{&innerCleaned};
        co_await t.sleep(10000);
        co_return true;
    };
    thread.setRun([&](CooperativeThread &t) -> QCoro::Task<> {
        Sentinel sentinel{&outerCleaned};
        // The thread sleeps inside inner while the outer body waits for it, so kill has two
        // coroutine frames to destroy, each with its own sentinel.
        co_await inner(t);
        returned = true;
    });
    thread.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return thread.state() == State::Sleeping; }));
    thread.kill();
    EXPECT_TRUE(innerCleaned);
    EXPECT_TRUE(outerCleaned);
    EXPECT_FALSE(returned);
    EXPECT_EQ(thread.state(), State::NotRunning);
}

TEST(CooperativeThread, DestroyedWhileSleepingNeverRunsItsBodyAgain)
{
    bool destroyed = false;
    bool after = false;
    auto thread = std::make_unique<CooperativeThread>();
    thread->setRun([&](CooperativeThread &t) -> QCoro::Task<> {
        Sentinel sentinel{&destroyed};
        co_await t.sleep(20);
        after = true;
    });
    thread->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return thread->state() == State::Sleeping; }));
    thread.reset();
    EXPECT_TRUE(destroyed);
    // The sleep of 20 ms would have ended within these 60 ms, so a timer that outlived the thread
    // would show itself here.
    QTest::qWait(60);
    EXPECT_FALSE(after);
}

TEST(CooperativeThread, BodyMayDestroyItsOwnThread)
{
    auto *thread = new CooperativeThread;
    bool ended = false;
    thread->setRun([&](CooperativeThread &t) -> QCoro::Task<> {
        co_await t.yield();
        // From here on t is gone and the body must not touch it or await on it. Setting ended
        // still reads a capture, so the lambda and the coroutine frame have to survive the
        // destructor until the body returns.
        delete &t;
        ended = true;
    });
    thread->start();
    // Polls the local flag and not the thread, because the pointer dangles once the body has
    // deleted its object.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }));
    QTest::qWait(10);
    EXPECT_EQ(CooperativeThread::current(), nullptr);
}

TEST(CooperativeThread, KnowsWhichThreadIsCurrent)
{
    CooperativeThread thread;
    CooperativeThread *seen = nullptr;
    thread.setRun([&](CooperativeThread &t) -> QCoro::Task<> {
        // Yields first, so that current() is read after a resumption and not in the first stretch
        // of the body.
        co_await t.yield();
        seen = CooperativeThread::current();
    });
    EXPECT_EQ(CooperativeThread::current(), nullptr);
    thread.start();
    ASSERT_TRUE(waitUntilStopped(thread));
    EXPECT_EQ(seen, &thread);
    EXPECT_EQ(CooperativeThread::current(), nullptr);
}

TEST(CooperativeThread, RestartsAfterARunAndRefusesASecondStart)
{
    CooperativeThread thread;
    int runs = 0;
    thread.setRun([&](CooperativeThread &t) -> QCoro::Task<> {
        ++runs;
        co_await t.sleep(5);
    });
    ASSERT_TRUE(thread.start());
    // The first run counts from start() on, so a second start is refused even before the body has
    // had its first turn.
    EXPECT_FALSE(thread.start());
    ASSERT_TRUE(waitUntilStopped(thread));
    ASSERT_TRUE(thread.start());
    ASSERT_TRUE(waitUntilStopped(thread));
    EXPECT_EQ(runs, 2);
}

TEST(CooperativeThread, RestartFromTheFinishedSignalStartsAFreshRun)
{
    CooperativeThread thread;
    int runs = 0;
    thread.setRun([&](CooperativeThread &t) -> QCoro::Task<> {
        ++runs;
        co_await t.yield();
    });
    QObject::connect(&thread, &CooperativeThread::finished, [&] {
        // start() refuses a thread that is still running, so the old run has to be over by the
        // time finished is emitted. The count stops the chain after three runs.
        if (runs < 3)
            thread.start();
    });
    thread.start();
    // Both parts are needed: runs is already 3 while the third run still sits at its yield.
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs == 3 && !thread.isRunning(); }));
}

TEST(CooperativeThread, ExceptionEscapingTheBodyReachesTheHandler)
{
    QString caught;
    CooperativeThread::setExceptionHandler([&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            caught = e.what();
        }
    });
    CooperativeThread thread;
    thread.setRun([&](CooperativeThread &t) -> QCoro::Task<> {
        co_await t.yield();
        throw std::runtime_error("broken");
    });
    thread.start();
    ASSERT_TRUE(waitUntilStopped(thread));
    // The handler belongs to the class and not to one thread, and it refers to a local of this
    // test, so it is taken out before that local goes.
    CooperativeThread::setExceptionHandler({});
    EXPECT_EQ(caught, "broken");
    EXPECT_FALSE(thread.wasKilled());
}

TEST(CooperativeThread, UserInterfaceUpdatesArriveInOrderOnTheMainThread)
{
    CooperativeThread thread;
    QList<QList<QVariantMap>> batches;
    bool fromThread = false;
    QObject::connect(&thread, &CooperativeThread::userInterfaceUpdate,
                     [&](const QList<QVariantMap> &data) {
                         batches << data;
                         // Once true the flag stays true, so a single delivery made while a body
                         // was running is enough to fail the test.
                         fromThread = fromThread || CooperativeThread::current();
                     });
    thread.setRun([&](CooperativeThread &t) -> QCoro::Task<> {
        t.addUserInterfaceUpdate({{"TXbytes", 1}});
        t.addUserInterfaceUpdate({{"TXbytes", 2}});
        EXPECT_TRUE(batches.isEmpty()) << "delivery must wait for the event loop";
        co_await t.yield();
        t.addUserInterfaceUpdate({{"Status", "done"}}); // posted just before the run ends
    });
    thread.start();
    ASSERT_TRUE(waitUntilStopped(thread));
    QList<QVariantMap> all;
    // The last update is posted just before the body ends and may arrive after the thread has
    // stopped, so this waits again. How updates are grouped into batches is left open; only the
    // joined order is checked.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // qWaitFor calls this repeatedly, so the list is rebuilt each time; otherwise the same
        // updates would be counted again.
        all.clear();
        for (const auto &batch : batches)
            all += batch;
        return all.size() == 3;
    }));
    EXPECT_FALSE(fromThread);
    EXPECT_EQ(all[0].value("TXbytes").toInt(), 1);
    EXPECT_EQ(all[1].value("TXbytes").toInt(), 2);
    EXPECT_EQ(all[2].value("Status").toString(), "done");
}

TEST(CooperativeThread, SubclassBodyRuns)
{
    class Counter : public CooperativeThread
    {
    public:
        int count = 0;

    protected:
        QCoro::Task<> run() override
        {
            // The counter is a member and not a local, so it can be read after the run. It also
            // keeps its value, and a second run would end at once.
            for (; count < 3; ++count)
                co_await yield();
        }
    };
    Counter counter;
    counter.start();
    ASSERT_TRUE(waitUntilStopped(counter));
    EXPECT_EQ(counter.count, 3);
}

#include "test_CooperativeThread.moc"
