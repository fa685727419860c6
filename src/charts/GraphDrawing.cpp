// Graph: the drawing of one graph, from its margins and plot box to its traces, legend and
// text labels.
#include "Graph.h"

#include "charts/ChartGraphics.h"
#include "charts/Legend.h"
#include "charts/TextLabel.h"
#include "charts/Trace.h"

#include <cmath>

namespace {

// A pixel cut toward zero, or nothing where the position is no finite number.
bool pixel(double v, int &out)
{
    // The bound keeps the cast within the int range. On false, out keeps its old value, so callers
    // must not draw with it.
    if (!std::isfinite(v) || std::abs(v) > 1.0e9)
        return false;
    out = int(v);
    return true;
}

struct PlotBox
{
    int left, top, width, height;
    // The last pixel inside the box: left 20 and width 201 end at 220, where xMap puts the upper
    // limit.
    int right() const { return left + width - 1; }
    int bottom() const { return top + height - 1; }
};

// Reads the current margins, so it is right only after layOutMargins has run for this drawing.
PlotBox boxOf(const Graph &g)
{
    return {g.Left() + g.MarginLeft(), g.Top() + g.MarginTop(),
            g.Width() - g.MarginLeft() - g.MarginRight(),
            g.Height() - g.MarginTop() - g.MarginBottom()};
}

} // namespace

// The order is the layering: the fill must come before the grid or it would hide it, and traces go
// over grid, frame and ticks. Pen and colour carry over from step to step, so a step that thickens
// the pen sets it back.
void Graph::Draw(ChartGraphics *g)
{
    if (!g)
        return;
    const double sf = ScalingFactor();
    // The font must be set before the margins are laid out, since they depend on measured text.
    g->setFont(TextFont);
    g->setPenSize(1 * sf);
    layOutMargins(g);
    const PlotBox box = boxOf(*this);
    if (GraphSelected) {
        g->setForeColor(SelectColor);
        g->setPenSize(3 * sf);
        g->drawRect(Left(), Top(), Width(), Height());
        g->setPenSize(1 * sf);
    }
    if (Box) {
        g->setForeColor(BoxColor);
        g->fillRect(box.left, box.top, box.width, box.height);
    }
    BoxDimensions = {box.left, box.top, box.width, box.height};
    g->setForeColor(TextColor);
    if (!Title.isEmpty()) {
        g->setTextSize(TitleSize * sf);
        // Centred on the whole graph, not on the box: in a graph 400 wide, a title 100 wide starts
        // 150 from the left edge.
        g->drawString(Title, Left() + Width() / 2.0 - g->textWidth(Title) / 2, box.top - 10, 0);
    }
    if (Grid)
        drawGrids(g);
    drawFrame(g);
    drawTicks(g);
    drawAxisLabels(g);
    for (const auto &trace : std::as_const(mTraces))
        trace->Draw(g);
    if (mLegend)
        mLegend->Draw(g);
    for (const auto &label : std::as_const(mTextLabels))
        label->Draw(g);
}

// Starts afresh from 20 scaled pixels a side, so space for a removed text is given back. At factor
// 2 the base is 40, and an x label with ascent 24 makes the bottom margin 24 + 40 + 20 = 84. Each
// text size is set before its ascent is read.
void Graph::layOutMargins(ChartGraphics *g)
{
    const double sf = ScalingFactor();
    const int e = int(20 * sf);
    mMarginLeft = mMarginTop = mMarginRight = mMarginBottom = e;
    g->setTextSize(TitleSize * sf);
    if (!Title.isEmpty())
        mMarginTop = int(g->textAscent() + mMarginTop + 10 * sf);
    g->setTextSize(AxisLabelSize * sf);
    if (!XLabel.isEmpty())
        mMarginBottom = int(g->textAscent() + mMarginBottom + 10 * sf);
    // The y label stands on its side, so its ascent takes up width.
    if (!YLabel.isEmpty())
        mMarginLeft = int(g->textAscent() + mMarginLeft + 10 * sf);
    g->setTextSize(TickLabelSize * sf);
    if (XTickLabel.size() > 1)
        mMarginBottom = int(g->textAscent() + mMarginBottom + 3 * sf);
    if (YTickLabel.size() > 1) {
        // Tick labels stand below one another, so the widest alone decides the space.
        int widest = 0;
        for (const QString &label : std::as_const(YTickLabel))
            widest = std::max(widest, int(g->textWidth(label)));
        mMarginLeft = int(mMarginLeft + widest + 4 * sf);
    }
}

// Minor lines go first, so major lines cover them where both meet. They are drawn on linear axes
// only.
void Graph::drawGrids(ChartGraphics *g)
{
    const PlotBox box = boxOf(*this);
    int p = 0;
    g->setForeColor(MinorGridColor);
    if (MinorGrid) {
        if (XScaleType() == 0) {
            for (double v : std::as_const(XMinorTick)) {
                if (pixel(Value2PixelX(v), p))
                    g->drawLine(p, box.bottom(), p, box.top);
            }
        }
        if (YScaleType() == 0) {
            for (double v : std::as_const(YMinorTick)) {
                if (pixel(Value2PixelY(v), p))
                    g->drawLine(box.left, p, box.right(), p);
            }
        }
    }
    g->setForeColor(GridColor);
    for (double v : std::as_const(mXTick)) {
        // Strict bounds keep grid lines off the limits, where the frame runs.
        if (MinX() < v && v < MaxX() && pixel(Value2PixelX(v), p))
            g->drawLine(p, box.bottom(), p, box.top);
    }
    for (double v : std::as_const(mYTick)) {
        if (MinY() < v && v < MaxY() && pixel(Value2PixelY(v), p))
            g->drawLine(box.left, p, box.right(), p);
    }
}

// The selection rectangle replaces the frame and appears even with BoxFrame off. The pen goes back
// to normal width for the ticks that follow.
void Graph::drawFrame(ChartGraphics *g)
{
    const PlotBox box = boxOf(*this);
    const double sf = ScalingFactor();
    if (BoxSelected) {
        g->setForeColor(SelectColor);
        g->setPenSize(3 * sf);
        g->drawRect(box.left, box.top, box.width, box.height);
        g->setPenSize(1 * sf);
    } else if (BoxFrame) {
        g->setForeColor(BoxFrameColor);
        g->drawRect(box.left, box.top, box.width, box.height);
    }
}

// Labels belong to ticks by position in the lists, so a tick left out still uses up its label.
// Limits are inclusive for labels and exclusive for marks: with limits 0 to 10, ticks 0, 5 and 10
// give three labels but marks only at 5.
void Graph::drawTicks(ChartGraphics *g)
{
    const PlotBox box = boxOf(*this);
    const double sf = ScalingFactor();
    g->setForeColor(BoxFrameColor);
    g->setTextSize(TickLabelSize * sf);
    const double ascent = g->textAscent();
    int p = 0;
    for (qsizetype j = 0; j < mXTick.size(); ++j) {
        const double v = mXTick.at(j);
        // The negated form also skips a tick that is not a number, since every comparison with it
        // is false.
        if (!(MinX() <= v && v <= MaxX()) || !pixel(Value2PixelX(v), p))
            continue;
        if (MinX() < v && v < MaxX()) {
            // Set again for each tick, because the previous label left the text colour behind.
            g->setForeColor(BoxFrameColor);
            g->drawLine(p, box.bottom(), p, box.bottom() - 5);
            g->drawLine(p, box.top, p, box.top + 5);
        }
        if (j < XTickLabel.size()) {
            const QString &label = XTickLabel.at(j);
            g->setForeColor(TextColor);
            g->drawString(label, p - g->textWidth(label) / 2, box.bottom() + ascent + 3 * sf, 0);
        }
    }
    for (qsizetype i = 0; i < mYTick.size(); ++i) {
        const double v = mYTick.at(i);
        if (!(MinY() <= v && v <= MaxY()) || !pixel(Value2PixelY(v), p))
            continue;
        if (MinY() < v && v < MaxY()) {
            g->setForeColor(BoxFrameColor);
            g->drawLine(box.left, p, box.left + 5 * sf, p);
            g->drawLine(box.right(), p, box.right() - 5 * sf, p);
        }
        if (i < YTickLabel.size()) {
            const QString &label = YTickLabel.at(i);
            g->setForeColor(TextColor);
            // Subtracting the measured width makes the labels end in line, 4 scaled pixels before
            // the box. Half the ascent below the tick puts the middle of the text at its height.
            g->drawString(label, box.left - g->textWidth(label) - 4 * sf, p + ascent / 2, 0);
        }
    }
}

void Graph::drawAxisLabels(ChartGraphics *g)
{
    const PlotBox box = boxOf(*this);
    const double sf = ScalingFactor();
    // The same base as in layOutMargins, which reserved the room for both labels; change them
    // together.
    const int e = int(20 * sf);
    g->setForeColor(TextColor);
    g->setTextSize(AxisLabelSize * sf);
    if (!XLabel.isEmpty()) {
        g->drawString(XLabel, box.left + (box.width - 1) / 2.0 - g->textWidth(XLabel) / 2,
                      Top() + Height() - e, 0);
    }
    if (!YLabel.isEmpty()) {
        ChartText label;
        label.text = YLabel;
        label.font = TextFont;
        label.size = AxisLabelSize * sf;
        label.colour = TextColor;
        label.x = Left() + e + g->textAscent() / 2;
        // The middle of the box: bottom 120 and height 101 give 120 - 50 = 70. With centred
        // alignment the text needs no measured width here.
        label.y = box.bottom() - (box.height - 1) / 2.0;
        label.rotation = -1.5707963268;
        label.hAlign = ChartText::HAlign::Centre;
        label.vAlign = ChartText::VAlign::Baseline;
        g->drawText(label);
    }
}
