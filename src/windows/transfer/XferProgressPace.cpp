/*
 * Turns bursts of reports into spaced repaints: offer() arms at most one wait, and shown() ends
 * it.
 */
#include "windows/transfer/XferProgressPace.h"

qint64 XferProgressPace::offer(qint64 now)
{
    if (mWaiting)
        return -1;
    const qint64 since = now - mShownAt;
    if (!mEverShown || since >= mPeriod)
        return 0;
    mWaiting = true;
    // With a period of 500 and a show 200 ago, 300 remain.
    return mPeriod - since;
}

void XferProgressPace::shown(qint64 now)
{
    mShownAt = now;
    mEverShown = true;
    mWaiting = false;
}
