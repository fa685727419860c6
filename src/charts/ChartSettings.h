#pragma once

#include "charts/TraceProperySet.h"

#include <QList>
#include <QString>

// The chart settings of a terminal, held in its settings value; the chart's plain code reads
// them from there or from a copy.
struct ChartSettings
{
    QString ChartTitle;
    bool ChartShowLegend = true;
    // 0 the point's running number, 1 a data column, 2 the line's time stamp.
    int ChartXAxisDataSource = 0;
    // The X column among the numeric fields of a line, counted from 1.
    int ChartXDataColumn = 1;
    // 0 elapsed time since the window's reference, 1 time of day.
    int ChartTimeReference = 0;
    QString ChartTimeStampSeparator = QStringLiteral(" --> ");
    // The time unit in seconds of time-stamp X values.
    double ChartXAxisScaleRatio = 1.0;
    bool ChartXAutoLimits = true;
    bool ChartYAutoLimits = true;
    double ChartXLimitMin = 0.0;
    double ChartXLimitMax = 10.0;
    double ChartYLimitMin = 0.0;
    double ChartYLimitMax = 10.0;
    bool ChartRestrictNoOfDatapoints = false;
    int ChartNoOfDatapoints = 1;
    QString ChartXAxisLabel;
    QString ChartYAxisLabel;
    QList<TraceProperySet> TraceProperties;
};
