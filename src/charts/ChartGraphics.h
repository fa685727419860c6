#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

#include <memory>

// A text drawn as one object: placed by an anchor, aligned on it and turned about it.
struct ChartText
{
    enum class HAlign { Left, Centre, Right, Default };
    enum class VAlign { Bottom, Middle, Top, Baseline, Default };

    QString text;
    QString font;
    double size = 12;
    QColor colour;
    double x = 0;
    double y = 0;
    double rotation = 0; // radians, positive turns clockwise on the screen
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Bottom;
};

// The one surface the chart engine draws on. Coordinates and sizes are pixels of the surface.
// The pen hangs below and to the right of the coordinates it is given (a pen of width 3 drawing
// a line at x = 10 covers the columns 10 to 12), which is what the chart's pen offsets expect.
class ChartGraphics
{
public:
    virtual ~ChartGraphics();

    virtual int width() const = 0;
    virtual int height() const = 0;

    virtual void setForeColor(const QColor &colour) = 0;
    // Sets the pen's width and height together.
    virtual void setPenSize(double size) = 0;
    virtual double penWidth() const = 0;
    virtual void setAntiAlias(bool on) = 0;
    virtual void setFont(const QString &name) = 0;
    virtual void setTextSize(double size) = 0;

    // Measures with the current font and text size.
    virtual double textAscent() = 0;
    virtual double textWidth(const QString &text) = 0;
    virtual double textHeight(const QString &text, double wrapWidth) = 0;

    virtual void drawLine(double x1, double y1, double x2, double y2) = 0;
    virtual void drawRect(double x, double y, double w, double h) = 0;
    virtual void fillRect(double x, double y, double w, double h) = 0;
    virtual void drawOval(double x, double y, double w, double h) = 0;
    virtual void fillOval(double x, double y, double w, double h) = 0;
    virtual void drawPolygon(const QList<QPointF> &corners) = 0;
    virtual void fillPolygon(const QList<QPointF> &corners) = 0;
    // Text on one line with its left end at x and its baseline at y; with maxWidth above 0 a
    // text wider than that is shortened with an ellipsis.
    virtual void drawString(const QString &text, double x, double y, double maxWidth = 0) = 0;
    virtual void drawText(const ChartText &text) = 0;

    // An off-screen surface of w by h pixels, later copied in with drawLayer.
    virtual std::unique_ptr<ChartGraphics> newLayer(int w, int h) = 0;
    virtual void drawLayer(ChartGraphics &layer, double x, double y, double w, double h) = 0;
};
