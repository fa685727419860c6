#pragma once

#include <QColor>
#include <QString>

class ChartGraphics;
class Graph;

// A text placed at a position in a graph's axis values, so that it stays with the data when the
// axes change.
class TextLabel
{
public:
    explicit TextLabel(Graph *graph);
    TextLabel(Graph *graph, const QString &text, double x, double y);

    // Draws the text in the graph's font at the pixel of its anchor, aligned and turned there.
    void Draw(ChartGraphics *g) const;
    double ScalingFactor() const;

    int TextSize = 12;
    bool Visible = true;
    QColor TextColor{0, 0, 0};
    QString Text;
    double x = 0;
    double y = 0;
    // Kept with the label; drawing uses the graph's font.
    QString TextFont = QStringLiteral("Arial");
    // 0 the text begins at the anchor, 1 is centred on it, 2 ends at it.
    int HorizontalAlignment = 0;
    // 0 the text stands on the anchor, 1 is centred on it, 2 hangs below it.
    int VerticalAlignment = 0;
    // Degrees; positive turns clockwise on the screen.
    double Rotation = 0;

private:
    void SetDefaults();

    Graph *mGraph;
};
