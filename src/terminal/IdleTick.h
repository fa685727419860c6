#pragma once

#include <QtGlobal>

#include <functional>

// How long a window's tick may sleep. Ten wake-ups a second per window cost more than an idle
// terminal should, so once a window's ticks have found nothing to do and changed nothing for a
// second, its timer rests: it fires once a second, just after the wall clock's second turns, so
// the connection clock still moves on every second and all resting windows share one wake-up.
// Anything that brings work wakes it back to its period at once: received data, a connection
// event, a send, a redraw request, a scroll, the user's input anywhere in the program, an
// automation call. Every tick, resting or not, runs all of its steps in order.
class IdleTick
{
public:
    // Quiet ticks needed before the timer rests.
    static constexpr qint64 QuietBeforeRestMs = 1000;
    // A resting tick comes once a second, this long after the second turns: a coarse timer can
    // fire a little early, and the clock must have moved on when it does.
    static constexpr int RestMs = 1000;
    static constexpr int SecondMarginMs = 60;

    explicit IdleTick(std::function<void()> wake = {});
    ~IdleTick();
    IdleTick(const IdleTick &) = delete;
    IdleTick &operator=(const IdleTick &) = delete;

    // After a tick: the interval the timer is to run at from now. quiet: the tick found no work
    // and changed nothing; wallMs: the wall clock, in milliseconds since the epoch.
    int next(qint64 nowMs, bool quiet, int period, qint64 wallMs);
    bool resting() const { return mResting; }
    // Work came: the quiet stretch starts again. True when the timer was resting.
    bool wake();
    // The first interval after a wake: to the next multiple of the period on the wall clock, so
    // that work arriving at rest meets a tick at no fixed distance from its start, as it would
    // have without the rest.
    static int wakeInterval(int period, qint64 wallMs);

    // Wakes every resting tick of the program (input, automation calls).
    static void wakeAll();

private:
    void setResting(bool resting);

    std::function<void()> mWake;
    bool mResting = false;
    qint64 mQuietSince = -1;
};
