// Operations of other parts that this window calls before those parts are built. Each stands in
// until its owner's work is merged.
#include "terminal/winTerm.h"

// Stands in until the chart view is built: there is no chart to draw.
void winTerm::PrintGraph(QPainter *)
{
    noteHandler(QStringLiteral("PrintGraph"), this);
}

// Stands in until the chart view is built: there is no chart data to copy.
void winTerm::DoCopyChartData(bool withTimeStamps)
{
    noteHandler(QStringLiteral("DoCopyChartData"), this, withTimeStamps ? 1 : 0);
}

// Stands in until the options dialog is built: no dialog is open to show a page of.
void winTerm::showOptionsPage(const QString &)
{
    noteHandler(QStringLiteral("showOptionsPage"), this);
}
