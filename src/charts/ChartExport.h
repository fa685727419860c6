#pragma once

#include "charts/ChartSettings.h"

#include <QDateTime>
#include <QString>

class Graph;

// The chart's points as a table of text: a header line, then one line per point with the X
// value (or its time stamp) and the value of every visible trace, TAB between cells.
namespace ChartExport {

// Empty when the graph holds no trace. Time stamps are written only when asked for and the X
// values come from time stamps; elapsed times need runTime (else their cells stay empty).
QString table(const Graph &graph, const ChartSettings &settings, const QDateTime &runTime,
              int dateTimeFormat, bool withTimeStamps);

// Seconds after midnight as "hh:mm:ss.mmm", milliseconds cut, hours kept to two digits.
QString timeOfDay(double seconds);

} // namespace ChartExport
