#pragma once

#include "charts/ChartSettings.h"
#include "charts/SparseValues.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>

#include <optional>

// The points of one chart rebuild: one X value per point and, per field position (trace), one Y
// value per point. A line with fewer fields leaves the traces it does not reach at 0 there;
// those zeros are not stored, so the data grows with the numbers in the text.
struct ChartData
{
    QList<double> x;
    // columns[t][k]: the value of trace t at point k (0 where a line had fewer fields).
    QList<SparseValues> columns;

    qsizetype pointCount() const { return x.size(); }
    int traceCount() const { return int(columns.size()); }
    double value(int trace, qsizetype point) const { return columns.at(trace).at(point); }
};

// Turns the whole received text into chart points: normalises line endings and blanks, splits
// lines into fields, cleans fields to numbers, filters lines and scales the values; X values
// come from the point number, a data column or the line's time stamp.
class ChartDataExtractor
{
public:
    // reference: the instant elapsed time stamps count from; updateTime: the date of stamps that
    // carry none.
    ChartDataExtractor(const ChartSettings &settings, qint64 rxBufferSize,
                       const QDateTime &reference, const QDateTime &updateTime);

    // Nothing when no line is left after the first-line rule (the update ends without a
    // redraw); otherwise the points, at least one trace column even with no point.
    std::optional<ChartData> extract(QByteArrayView text) const;

    // The numeric fields of one data text after clean-up, in order; fields that are no finite
    // number are left out.
    static QList<QByteArrayView> numericFields(QByteArrayView data, QByteArray &scratch);

    // Line endings to LF and runs of blanks to one blank.
    static QByteArray normalised(QByteArrayView text);

private:
    bool splitStamp(QByteArrayView line, QByteArrayView &stamp, QByteArrayView &data) const;

    ChartSettings mSettings;
    qint64 mBufferSize;
    QDateTime mReference;
    QDateTime mUpdateTime;
};
