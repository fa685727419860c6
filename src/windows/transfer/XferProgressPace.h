#pragma once

#include <QtGlobal>

// When a running transfer's newest values go to the screen. Reports come far more often than
// anyone can read them; the screen changes at most once a period: at once when nothing was shown
// for a period, else when the period is over, with whatever is newest by then.
class XferProgressPace
{
public:
    explicit XferProgressPace(qint64 periodMs)
        : mPeriod(periodMs)
    {}

    // New values came at now (ms on any steady clock): 0 to show them now, a delay in ms to show
    // them after, or -1 when a show is already waited for (it takes them along).
    qint64 offer(qint64 now);
    // The newest values went to the screen at now.
    void shown(qint64 now);
    bool waiting() const { return mWaiting; }

private:
    qint64 mPeriod;
    qint64 mShownAt = 0;
    bool mEverShown = false;
    bool mWaiting = false;
};
