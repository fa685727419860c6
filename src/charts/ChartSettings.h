#pragma once

#include "charts/TraceProperySet.h"

#include <QList>
#include <QString>

// The chart settings of a terminal, held in its settings value; the chart's plain code reads
// them from there or from a copy. The settings table's rows give the values a new terminal
// starts with.
struct ChartSettings
{
    QString ChartTitle;
    bool ChartShowLegend{};
    // 0 the point's running number, 1 a data column, 2 the line's time stamp.
    int ChartXAxisDataSource{};
    // The X column among the numeric fields of a line, counted from 1.
    int ChartXDataColumn{};
    // 0 elapsed time since the window's reference, 1 time of day.
    int ChartTimeReference{};
    QString ChartTimeStampSeparator;
    // The time unit in seconds of time-stamp X values.
    double ChartXAxisScaleRatio{};
    bool ChartXAutoLimits{};
    bool ChartYAutoLimits{};
    double ChartXLimitMin{};
    double ChartXLimitMax{};
    double ChartYLimitMin{};
    double ChartYLimitMax{};
    bool ChartRestrictNoOfDatapoints{};
    int ChartNoOfDatapoints{};
    QString ChartXAxisLabel;
    QString ChartYAxisLabel;
    QList<TraceProperySet> TraceProperties;
};
