#pragma once

#include <QString>

struct ChartSettings;

// A window whose chart the chart and trace property dialogs edit (a terminal window).
class ChartClient
{
public:
    virtual ~ChartClient() = default;
    virtual QString WindowTitle() const = 0;
    // The chart's settings as the window keeps them; the dialogs write them on OK.
    virtual ChartSettings &chartProperties() = 0;
    // Zoom step codes as the chart menu uses them; -1 with restore turns automatic limits on.
    virtual void ZoomGraph(int kind, bool restore) = 0;
    virtual void setContentsChanged(bool changed) = 0;
    virtual void DoRefresh() = 0;
};
