#pragma once

#include <QList>

#include <iterator>

// A series of values, one per point, of which only some are stored: runs of consecutive points
// with their values; every other point is 0. A chart trace that most lines do not reach keeps
// its few values, not one per point.
class SparseValues
{
public:
    struct Run
    {
        qsizetype first = 0; // the run's first point
        qsizetype count = 0;
        qsizetype offset = 0; // where its values start in values()
    };

    // Reads the series point by point, the missing ones as 0.
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = double;
        using difference_type = qsizetype;
        using pointer = const double *;
        using reference = double;

        const_iterator(const SparseValues *series, qsizetype i)
            : mSeries(series)
            , mIndex(i)
        {}
        double operator*() const { return mSeries->at(mIndex); }
        const_iterator &operator++()
        {
            ++mIndex;
            return *this;
        }
        bool operator==(const const_iterator &other) const { return mIndex == other.mIndex; }
        bool operator!=(const const_iterator &other) const { return mIndex != other.mIndex; }

    private:
        const SparseValues *mSeries;
        qsizetype mIndex;
    };

    SparseValues() = default;
    // All of them stored: one run over the whole list.
    static SparseValues dense(const QList<double> &values);

    // Stores the value of a point after every point stored so far; points skipped in between
    // are 0. The series grows to include the point.
    void append(qsizetype point, double value);
    // The number of points; points beyond the stored ones are 0.
    void resize(qsizetype points);

    qsizetype size() const { return mSize; }
    bool isEmpty() const { return mSize == 0; }
    // The value of a point (0 for one not stored); sequential reads are cheapest.
    double at(qsizetype point) const;
    double operator[](qsizetype point) const { return at(point); }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, mSize}; }

    // Whether every point has a stored value.
    bool isDense() const { return mValues.size() == mSize; }
    // The last point of the run of missing points that holds the point, or -1 when the point is
    // stored (or outside the series).
    qsizetype missingUntil(qsizetype point) const;

    const QList<Run> &runs() const { return mRuns; }
    const QList<double> &values() const { return mValues; }
    // One value per point.
    QList<double> toList() const;
    // For code that reads a series as one value per point; it costs a list of every point.
    operator QList<double>() const { return toList(); }

private:
    // The index of the run that holds the point or the last run before it; -1 when none.
    qsizetype runBefore(qsizetype point) const;

    QList<Run> mRuns;
    QList<double> mValues;
    qsizetype mSize = 0;
    mutable qsizetype mLastRun = 0; // where the previous read found its run
};
