#pragma once

#include <QColor>

// The chart's colours for the light and the dark appearance.
namespace ChartColors {

struct Palette
{
    QColor figureBackground;
    QColor figureFrame;
    QColor box;
    QColor boxFrame;
    QColor grid;
    QColor minorGrid;
    QColor text;
    QColor legendBox;
    QColor legendFrame;
    QColor legendText;
    QColor labels;
};

Palette palette(bool dark);

// A trace colour lifted towards white for a dark background: each component raised by
// (255 - mean) / 3.5, at most to 255; the result is opaque.
QColor brightened(const QColor &colour);

} // namespace ChartColors
