/*
 * Runs a macro program as a coroutine against a MacroTarget. run() asks the cursor for the next
 * event, awaits runStep() for a step, and yields before going on. Line and break settings take
 * effect at once, while sends, delays and timed breaks suspend until they are done, so steps never
 * overlap.
 */
#include "MacroRunner.h"

#include "MacroCursor.h"
#include "MacroTarget.h"
#include "platform/CooperativeThread.h"

#include <QElapsedTimer>

#include <utility>

// program and cancelled are taken by value so that they live in the coroutine frame; the helpers
// hold references to cancelled across their suspensions.
QCoro::Task<> MacroRunner::run(Platform::CooperativeThread &thread, MacroProgram program,
                               MacroTarget &target, std::function<bool()> cancelled)
{
    MacroCursor cursor(std::move(program));
    while (!cancelled()) {
        const MacroCursor::Event event = cursor.advance();
        if (event == MacroCursor::Event::Finished)
            break;
        if (event == MacroCursor::Event::Step)
            co_await runStep(thread, cursor.step(), target, cancelled);
        // Yields after each event, so even an endless macro without sends or delays lets other
        // work run.
        co_await thread.yield();
    }
}

QCoro::Task<> MacroRunner::runStep(Platform::CooperativeThread &thread, const MacroStep &step,
                                   MacroTarget &target, const std::function<bool()> &cancelled)
{
    switch (step.kind) {
    case MacroStep::Kind::Send:
        co_await sendText(thread, step.bytes, target);
        break;
    case MacroStep::Kind::Wait:
        co_await delay(thread, step.microseconds(), cancelled);
        break;
    case MacroStep::Kind::SetRTS:
        target.setRTS(step.on);
        break;
    case MacroStep::Kind::SetDTR:
        target.setDTR(step.on);
        break;
    case MacroStep::Kind::SetBreak:
        target.setBreak();
        break;
    case MacroStep::Kind::ClearBreak:
        target.clearBreak();
        break;
    case MacroStep::Kind::TimedBreak:
        co_await target.sendBreak(thread, step.seconds);
        break;
    }
}

QCoro::Task<> MacroRunner::sendText(Platform::CooperativeThread &thread, const QByteArray &bytes,
                                    MacroTarget &target)
{
    if (!bytes.isEmpty())
        target.sendMacroText(bytes);
    // Yields at least once before asking whether the data thread is idle. An empty send skips the
    // call above but still waits here.
    do {
        co_await thread.yield();
    } while (!target.dataThreadIdle());
}

// Long delays poll every millisecond instead of spinning the event loop; an abort still ends
// the wait within a millisecond.
QCoro::Task<> MacroRunner::delay(Platform::CooperativeThread &thread, qint64 microseconds,
                                 const std::function<bool()> &cancelled)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 nanoseconds = microseconds * 1000;
    while (!cancelled() && clock.nsecsElapsed() < nanoseconds) {
        const qint64 leftMs = (nanoseconds - clock.nsecsElapsed()) / 1000000;
        // Waits in slices of at most 1000 ms and stops about a millisecond early: with 5000 ms
        // left it waits 1000, with 2 left it waits 1. The remainder is spent yielding, which
        // avoids overshooting by a whole timer wait.
        if (leftMs >= 2)
            co_await thread.waitUntil(cancelled, int(qMin<qint64>(leftMs - 1, 1000)), 1);
        else
            co_await thread.yield();
    }
}
