#pragma once

#include "TerminalFactory.h"

#include "charts/Figure.h"
#include "charts/Graph.h"
#include "charts/Trace.h"
#include "receive/CircularStringBuffer.h"
#include "terminal/window/WindowChart.h"
#include "terminal/window/winTerm.h"

#include <QString>
#include <QTimer>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// A headless terminal window showing its chart; the tick is stopped so that only the test
// updates it.
struct ChartWindow
{
    TerminalFactory factory;
    winTerm *w = nullptr;

    ChartWindow() { w = another(); }

    // One more chart window of the same application (there is only one at a time).
    winTerm *another()
    {
        winTerm *window = factory.open();
        window->ConnectionTimer()->stop();
        window->resize(800, 600);
        window->SwitchViewerMode(2);
        return window;
    }

    Graph *graph() const { return w->chart().chartFigure()->graph(0); }
    Trace *trace(int i) const { return graph()->trace(i); }
    int traces() const { return int(graph()->TraceCount()); }
    void show(const QByteArray &text, bool paused = false)
    {
        w->chart().DisplayChart(text, paused);
    }
    QList<double> xTicks() const { return graph()->XTick(); }
};
