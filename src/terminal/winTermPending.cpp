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

// Stands in until the chart view is built: the chart has nothing to rebuild yet.
void winTerm::DisplayChart(const QByteArray &, bool append)
{
    noteHandler(QStringLiteral("DisplayChart"), this, append ? 1 : 0);
}

// Stands in until file transfer is built: the transfer ends at once, and its end clears the
// scripted flag as a real one does.
void winTerm::SendFiles(const QStringList &, int mode)
{
    noteHandler(QStringLiteral("SendFiles"), this, mode);
    ScriptIsRunning = false;
}

// Stands in until file transfer is built, as SendFiles.
void winTerm::ReceiveFiles(const QString &, int mode)
{
    noteHandler(QStringLiteral("ReceiveFiles"), this, mode);
    ScriptIsRunning = false;
}

// Stands in until file transfer is built: the status of the transfer in xm.
int winTerm::FileXferStatus() const
{
    return 0;
}

// Stands in until file transfer is built: whether xm runs.
bool winTerm::FileXferRunning() const
{
    return false;
}
