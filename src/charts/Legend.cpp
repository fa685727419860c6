/*
 * Lays out and paints the key of a graph. Draw sets the font, measures the trace names, asks
 * corner for a position inside the graph's BoxDimensions, then paints the box and one row per
 * visible trace. BoxDimensions must already hold the plot box being drawn, because placement and
 * clipping both read it.
 */
#include "Legend.h"

#include "charts/ChartGraphics.h"
#include "charts/Graph.h"
#include "charts/Trace.h"

#include <QList>

#include <cmath>

Legend::Legend(Graph *graph, int location)
    : mGraph(graph)
{
    setLocation(location);
    SetDefaults();
}

void Legend::SetDefaults()
{
    BoxColor = QColor(0xFF, 0xFF, 0xFF);
    BoxFrameColor = QColor(0, 0, 0);
    TextColor = QColor(0, 0, 0);
}

void Legend::setLocation(int location)
{
    mLocation = location >= 0 && location <= 7 ? location : 0;
}

double Legend::ScalingFactor() const
{
    return mGraph->ScalingFactor();
}

std::pair<int, int> Legend::corner(int width, int height, int margin) const
{
    // The four values are used as left, top, width and height. With left 50, width 400, a key 100
    // wide and margin 5, the candidates for x are 345, 55 and 200.
    const auto [t, v, o, m] = mGraph->BoxDimensions;
    const int right = t + o - width - margin;
    const int left = t + margin;
    const int centre = t + o / 2 - width / 2;
    const int top = v + margin;
    const int bottom = v + m - height - margin;
    const int middle = v + m / 2 - height / 2;
    static const int across[] = {0, 1, 0, 1, 2, 2, 0, 1}; // right, left, centre
    static const int down[] = {0, 0, 1, 1, 0, 1, 2, 2};   // top, bottom, middle
    const int xs[] = {right, left, centre};
    const int ys[] = {top, bottom, middle};
    return {xs[across[mLocation]], ys[down[mLocation]]};
}

void Legend::Draw(ChartGraphics *g) const
{
    if (!Visible || !g || !mGraph)
        return;
    const double sf = ScalingFactor();
    // Font and size come before any measuring, since textWidth and textHeight answer for the
    // current font.
    g->setFont(mGraph->TextFont);
    g->setTextSize(TextSize * sf);
    g->setPenSize(1 * sf);
    const int margin = int(5 * sf);
    const int sample = int(36 * sf);
    int widest = 0;
    QList<const Trace *> entries;
    for (const auto &trace : std::as_const(mGraph->Traces())) {
        // Hidden traces count towards the width too, so hiding one leaves the key as wide as
        // before.
        widest = std::max(widest, int(g->textWidth(trace->DisplayName)));
        if (trace->Visible)
            entries.append(trace.get());
    }
    // Margin, name, margin, sample, margin: at scale 1 a widest name of 60 gives 15 + 60 + 1 + 36
    // = 112.
    const int width = 3 * margin + widest + 1 + sample;
    const int line = int(g->textHeight(QStringLiteral("Gg"), width));
    const int height = line * int(entries.size()) + 2 * margin;
    const auto [x, y] = corner(width, height, margin);
    const int shownWidth = std::min(width, mGraph->BoxDimensions[2] - 2 * margin);
    const int shownHeight = std::min(height, mGraph->BoxDimensions[3] - 2 * margin);
    g->setForeColor(BoxColor);
    g->fillRect(x, y, shownWidth, shownHeight);
    g->setForeColor(BoxFrameColor);
    g->drawRect(x, y, shownWidth, shownHeight);
    const int right = x + margin + widest + 1;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Trace *trace = entries.at(i);
        const int baseline = y + line * int(i + 1);
        g->setForeColor(TextColor);
        const double nameWidth = g->textWidth(trace->DisplayName);
        // With rows of 14, margin 5 and a shown height of 50, the limit is 45. At the third of
        // five entries the next baseline would be 56, so the ellipsis takes the third row.
        if (i + 1 < entries.size() && y + line * int(i + 2) > y + shownHeight - margin) {
            // No room for what follows: an ellipsis ends the list.
            g->drawString(QStringLiteral("..."), right - nameWidth, baseline, 0);
            return;
        }
        g->drawString(trace->DisplayName, right - nameWidth, baseline, shownWidth);
        g->setForeColor(trace->LineColor);
        g->setPenSize(trace->LineWidth * sf);
        const int middle = baseline - line / 2;
        trace->DrawMarker(g, right + margin + sample / 2, middle);
        trace->DrawLine(g, right + margin, middle, right + margin + sample, middle);
    }
}
