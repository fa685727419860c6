/*
 * Stores a series as runs of neighbouring points whose values lie back to back in one list. Runs
 * stay in ascending order without overlap, and append and resize change only the tail, which keeps
 * the offsets valid. Reads find their run through runBefore, which remembers the last hit in
 * mLastRun; even const reads write it, so threads sharing a series need a lock.
 */
#include "SparseValues.h"

#include <algorithm>

SparseValues SparseValues::dense(const QList<double> &values)
{
    SparseValues s;
    s.mValues = values;
    s.mSize = values.size();
    if (!values.isEmpty())
        s.mRuns.append({0, values.size(), 0});
    return s;
}

void SparseValues::append(qsizetype point, double value)
{
    if (point < mSize) // only after the points held so far
        return;
    // Appending points 3, 4 and 9 to an empty series gives the runs {3, 2, 0} and {9, 1, 2} and a
    // size of 10.
    if (!mRuns.isEmpty() && mRuns.back().first + mRuns.back().count == point)
        ++mRuns.back().count;
    else
        mRuns.append({point, 1, mValues.size()});
    mValues.append(value);
    mSize = point + 1;
}

void SparseValues::resize(qsizetype points)
{
    // Shrinking drops the stored values past the end.
    while (!mRuns.isEmpty() && mRuns.back().first >= points) {
        // The last run's values end the list, so cutting at its offset removes just those.
        mValues.resize(mRuns.back().offset);
        mRuns.removeLast();
    }
    if (!mRuns.isEmpty() && mRuns.back().first + mRuns.back().count > points) {
        mRuns.back().count = points - mRuns.back().first;
        mValues.resize(mRuns.back().offset + mRuns.back().count);
    }
    mSize = std::max<qsizetype>(points, 0);
    mLastRun = 0;
}

qsizetype SparseValues::runBefore(qsizetype point) const
{
    if (mRuns.isEmpty())
        return -1;
    const qsizetype last = std::clamp<qsizetype>(mLastRun, 0, mRuns.size() - 1);
    // The same run as the previous read, or the next one: the common sequential case.
    for (qsizetype r = last; r < std::min(last + 2, mRuns.size()); ++r) {
        const Run &run = mRuns.at(r);
        const bool beforeNext = r + 1 == mRuns.size() || point < mRuns.at(r + 1).first;
        if (point >= run.first && beforeNext) {
            mLastRun = r;
            return r;
        }
    }
    // Finds the first run that starts after the point and steps back one. With runs starting at 3
    // and 9, point 5 gives run 0 and point 2 gives -1.
    const auto after = std::upper_bound(mRuns.cbegin(), mRuns.cend(), point,
                                        [](qsizetype p, const Run &run) { return p < run.first; });
    const qsizetype r = qsizetype(after - mRuns.cbegin()) - 1;
    if (r >= 0)
        mLastRun = r;
    return r;
}

double SparseValues::at(qsizetype point) const
{
    const qsizetype r = runBefore(point);
    if (r < 0)
        return 0.0;
    const Run &run = mRuns.at(r);
    return point < run.first + run.count ? mValues.at(run.offset + point - run.first) : 0.0;
}

qsizetype SparseValues::missingUntil(qsizetype point) const
{
    if (point < 0 || point >= mSize)
        return -1;
    const qsizetype r = runBefore(point);
    if (r >= 0 && point < mRuns.at(r).first + mRuns.at(r).count)
        return -1;
    // With points 3, 4 and 9 stored and size 12, point 0 gives 2, point 5 gives 8 and point 10
    // gives 11.
    return r + 1 < mRuns.size() ? mRuns.at(r + 1).first - 1 : mSize - 1;
}

QList<double> SparseValues::toList() const
{
    QList<double> out(mSize, 0.0);
    for (const Run &run : mRuns)
        std::copy_n(mValues.cbegin() + run.offset, run.count, out.begin() + run.first);
    return out;
}
