/*
 * Draws one piece of text at a position given in the graph's values. Draw fills a ChartText with
 * the scaled size, the pixel position and the alignment, and the surface does the painting.
 * Position and scale are asked of the graph at each call, so the graph must outlive the label.
 */
#include "TextLabel.h"

#include "charts/ChartGraphics.h"
#include "charts/Graph.h"

TextLabel::TextLabel(Graph *graph)
    : mGraph(graph)
{
    SetDefaults();
}

TextLabel::TextLabel(Graph *graph, const QString &text, double x, double y)
    : Text(text)
    , x(x)
    , y(y)
    , mGraph(graph)
{
    SetDefaults();
}

void TextLabel::SetDefaults()
{
    TextColor = QColor(0, 0, 0);
    TextFont = QStringLiteral("Arial");
    TextSize = 12;
}

double TextLabel::ScalingFactor() const
{
    return mGraph->ScalingFactor();
}

void TextLabel::Draw(ChartGraphics *g) const
{
    // The graph is checked before ScalingFactor, which uses it unchecked.
    if (!Visible || !g || !mGraph)
        return;
    ChartText text;
    text.text = Text;
    text.font = mGraph->TextFont;
    // Size 12 at a scale of 2 asks the surface for 24.
    text.size = TextSize * ScalingFactor();
    text.colour = TextColor;
    text.x = mGraph->Value2PixelX(x);
    text.y = mGraph->Value2PixelY(y);
    // The turn uses pi to six decimals.
    text.rotation = Rotation * 3.141592 / 180;
    static const ChartText::HAlign across[] = {ChartText::HAlign::Left, ChartText::HAlign::Centre,
                                               ChartText::HAlign::Right};
    static const ChartText::VAlign down[] = {ChartText::VAlign::Bottom, ChartText::VAlign::Middle,
                                             ChartText::VAlign::Top};
    // Codes 0, 1 and 2 pick from the table; the range check keeps other codes from reading outside
    // it.
    text.hAlign = HorizontalAlignment >= 0 && HorizontalAlignment <= 2 ? across[HorizontalAlignment]
                                                                       : ChartText::HAlign::Default;
    text.vAlign = VerticalAlignment >= 0 && VerticalAlignment <= 2 ? down[VerticalAlignment]
                                                                   : ChartText::VAlign::Default;
    g->drawText(text);
}
