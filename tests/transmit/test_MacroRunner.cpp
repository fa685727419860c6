/*
 * Runs real macros on a cooperative thread against a recording window. MacroRun ties the three
 * parts together: its thread runs the macro, its target logs each request as a line of text, and
 * its cancel flag is polled by the macro as its abort test. Everything shares one Qt event loop,
 * so a test must let that loop turn before the macro can advance. The tests then compare the log,
 * and sometimes the elapsed time, with what the macro text asks for.
 */
#include "PrintQt.h"
#include "platform/CooperativeThread.h"
#include "transmit/MacroRunner.h"
#include "transmit/MacroTarget.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using Platform::CooperativeThread;

namespace {

// Records what the macro asks of its window; the data thread "sends" for a few turns.
class RecordingTarget : public MacroTarget
{
public:
    QStringList log;
    int busyTurns = 0;

    void sendMacroText(const QByteArray &bytes) override
    {
        // Latin-1 maps each byte to one character, so control bytes such as a carriage return can
        // be compared in the log.
        log << "send " + QString::fromLatin1(bytes);
        busyTurns = 3;
    }
    bool dataThreadIdle() const override
    {
        if (busyTurns == 0)
            return true;
        // The interface makes this query const, yet each call has to use up one busy turn. After a
        // send it answers false three times, then true until the next send.
        --const_cast<RecordingTarget *>(this)->busyTurns;
        return false;
    }
    void setRTS(bool on) override { log << QStringLiteral("rts %1").arg(on); }
    void setDTR(bool on) override { log << QStringLiteral("dtr %1").arg(on); }
    void setBreak() override { log << "break on"; }
    void clearBreak() override { log << "break off"; }
    QCoro::Task<> sendBreak(CooperativeThread &thread, double seconds) override
    {
        log << QStringLiteral("break %1").arg(seconds);
        co_await thread.sleep(int(seconds * 1000));
    }
};

struct MacroRun
{
    CooperativeThread thread;
    RecordingTarget target;
    bool cancel = false;

    void start(const QByteArray &macro)
    {
        // The lambda keeps its own copy of the macro, because the body runs after start() has
        // returned. It holds only a pointer to this object, so the MacroRun must stay in place
        // while the thread runs.
        thread.setRun([this, macro](CooperativeThread &t) {
            return MacroRunner::run(t, MacroProgram::fromText(macro), target,
                                    [this] { return cancel; });
        });
        ASSERT_TRUE(thread.start());
    }
    // Runs the event loop freely (qWaitFor would sleep between its checks).
    bool finishes(int ms = 5000)
    {
        // A thread that has already ended will not emit finished again, so entering the loop then
        // would wait for the whole timeout.
        if (thread.isRunning()) {
            QEventLoop loop;
            QTimer::singleShot(ms, &loop, &QEventLoop::quit);
            QObject::connect(&thread, &CooperativeThread::finished, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return !thread.isRunning();
    }
};

TEST(MacroRunnerTest, RunsTheStepsInOrderWithTheirDelays)
{
    MacroRun run;
    QElapsedTimer clock;
    clock.start();
    run.start("<repeat 2>AT\\r<rts off><delay 0.15><dtr on>Z<break 0.05><break on><break off>");
    ASSERT_TRUE(run.finishes());
    const QStringList pass{"send AT\r",  "rts 0",    "dtr 1",    "send Z",
                           "break 0.05", "break on", "break off"};
    EXPECT_EQ(run.target.log, pass + pass);
    // Two passes of a 150 ms delay and a 50 ms break make 400 ms; 20 ms are allowed for timer
    // tolerance, so the limit is 380.
    EXPECT_GE(clock.elapsed(), 2 * (150 + 50) - 20); // generous: waits are not skipped
}

TEST(MacroRunnerTest, AbortDuringADelayEndsTheMacroAtOnce)
{
    MacroRun run;
    run.start("before<delay 60>after");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !run.target.log.isEmpty(); }, 2000));
    // Gives the macro time to get past the busy turns of the first send and into its 60 second
    // delay, so the abort arrives during the delay.
    QTest::qWait(50);
    QElapsedTimer clock;
    clock.start();
    run.cancel = true;
    ASSERT_TRUE(run.finishes(5000));
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(run.target.log, QStringList{"send before"});
}

TEST(MacroRunnerTest, EndlessRepeatRunsUntilAborted)
{
    MacroRun run;
    run.start("<repeat>x");
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.target.log.size() >= 5; }, 3000));
    run.cancel = true;
    ASSERT_TRUE(run.finishes());
    EXPECT_TRUE(run.target.log.size() >= 5);
    EXPECT_EQ(run.target.log.count("send x"), run.target.log.size());

    MacroRun empty; // nothing to send: passes still yield, and the abort still stops it
    empty.start("<repeat>");
    QTest::qWait(30);
    empty.cancel = true;
    EXPECT_TRUE(empty.finishes());
}

TEST(MacroRunnerTest, PausedWhileDisconnectedResumesWhereItStopped)
{
    MacroRun run;
    run.start("one<delay 0.05>two");
    // No event loop has run since start(), so the empty log below also requires that start()
    // itself sends nothing.
    run.thread.suspend(); // started with the port closed
    QTest::qWait(150);
    EXPECT_TRUE(run.target.log.isEmpty());
    EXPECT_TRUE(run.thread.isRunning());
    run.thread.resume(); // connected
    ASSERT_TRUE(run.finishes());
    EXPECT_EQ(run.target.log, (QStringList{"send one", "send two"}));
}

TEST(MacroRunnerTest, AbortedWhilePausedNeverRunsAgain)
{
    MacroRun run;
    run.start("one");
    run.thread.suspend();
    run.cancel = true;
    // A suspended body cannot poll the cancel flag, so the thread is ended from outside.
    run.thread.kill();
    QTest::qWait(50);
    EXPECT_FALSE(run.thread.isRunning());
    EXPECT_TRUE(run.target.log.isEmpty());
}

} // namespace
