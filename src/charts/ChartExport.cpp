/*
 * Writes a graph's points as tab-separated text, taking the X values from the first trace and a Y
 * column from each visible one. X cells are plain numbers or time stamps; a stamp is either the
 * run's start plus elapsed seconds or a time of day, depending on the time reference. A stamp that
 * cannot be formed gives an empty cell, and the row stays.
 */
#include "ChartExport.h"

#include "charts/ChartNumbers.h"
#include "charts/Graph.h"
#include "charts/Trace.h"
#include "common/TimeStampText.h"

#include <QStringList>

#include <cmath>

namespace ChartExport {

namespace {

// Pads and cuts in one step: with "0" and 2, 7 gives "07" and 123 gives "23".
QString lastDigits(qint64 value, const QString &padding, int count)
{
    return (padding + QString::number(value)).right(count);
}

QString stampCell(double x, const ChartSettings &s, const QDateTime &runTime, int format)
{
    if (s.ChartXAxisScaleRatio != 1.0)
        x *= s.ChartXAxisScaleRatio;
    if (!std::isfinite(x))
        return QString();
    if (s.ChartTimeReference == 0) {
        if (!runTime.isValid())
            return QString();
        return TimeStampText::text(0, format, runTime.toLocalTime().addMSecs(qint64(x * 1000)));
    }
    if (s.ChartTimeReference == 1)
        return timeOfDay(x);
    return QString();
}

} // namespace

QString timeOfDay(double x)
{
    // The bound keeps the casts to qint64 within range. As an example, 3725.5 splits into 1 h, 2
    // min, 5 s and 500 ms, giving "01:02:05.500".
    if (!std::isfinite(x) || std::abs(x) >= 1e15)
        return QString();
    const qint64 h = qint64(x) / 3600;
    const double r = x - 3600.0 * h;
    const qint64 m = qint64(r) / 60;
    const qint64 s = qint64(r - 60.0 * m);
    const qint64 ms = qint64((x - std::floor(x)) * 1e9) / 1000000;
    const QString zero = QStringLiteral("0");
    return lastDigits(h, zero, 2) + u':' + lastDigits(m, zero, 2) + u':' + lastDigits(s, zero, 2) +
           u'.' + lastDigits(ms, QStringLiteral("00"), 3);
}

QString table(const Graph &graph, const ChartSettings &settings, const QDateTime &runTime,
              int dateTimeFormat, bool withTimeStamps)
{
    if (graph.TraceCount() == 0)
        return QString();
    const bool stamps = withTimeStamps && settings.ChartXAxisDataSource == 2;
    QList<const Trace *> shown;
    QStringList header{stamps ? QStringLiteral("Time Stamp") : graph.XLabel};
    for (const auto &trace : graph.Traces()) {
        if (trace->Visible) {
            shown.append(trace.get());
            header.append(trace->DisplayName);
        }
    }
    QString text = header.join(u'\t') + u'\n';
    // The first trace sets the rows even when it is hidden; the early return for an empty graph
    // makes this access valid.
    const QList<double> &xs = graph.trace(0)->x;
    for (qsizetype i = 0; i < xs.size(); ++i) {
        const double x = xs.at(i);
        text += stamps ? stampCell(x, settings, runTime, dateTimeFormat) : ChartNumbers::format(x);
        for (const Trace *trace : std::as_const(shown)) {
            text += u'\t';
            // The tab is already written, so a trace with fewer points leaves an empty cell and
            // later columns stay aligned.
            if (i < trace->pointCount())
                text += ChartNumbers::format(trace->yAt(i));
        }
        if (i + 1 < xs.size())
            text += u'\n';
    }
    return text;
}

} // namespace ChartExport
