#pragma once

#include "charts/ChartGraphics.h"

#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPen>
#include <QVector>

class QPainter;

// The chart surface on a QPainter: a widget, a printer page or an image. Lines with the same pen
// are collected and drawn in batches, which keeps dense traces cheap.
class PainterGraphics : public ChartGraphics
{
public:
    // Draws on a painter that is already open; width and height are the surface's size.
    PainterGraphics(QPainter *painter, int width, int height);
    // Draws on an image of its own (an off-screen layer).
    PainterGraphics(int width, int height);
    ~PainterGraphics() override;

    // The image of a layer, with everything drawn so far.
    const QImage &image();

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    void setForeColor(const QColor &colour) override;
    void setPenSize(double size) override;
    double penWidth() const override { return m_penSize; }
    void setAntiAlias(bool on) override;
    void setFont(const QString &name) override;
    void setTextSize(double size) override;
    double textAscent() override;
    double textWidth(const QString &text) override;
    double textHeight(const QString &text, double wrapWidth) override;
    void drawLine(double x1, double y1, double x2, double y2) override;
    void drawRect(double x, double y, double w, double h) override;
    void fillRect(double x, double y, double w, double h) override;
    void drawOval(double x, double y, double w, double h) override;
    void fillOval(double x, double y, double w, double h) override;
    void drawPolygon(const QList<QPointF> &corners) override;
    void fillPolygon(const QList<QPointF> &corners) override;
    void drawString(const QString &text, double x, double y, double maxWidth) override;
    void drawText(const ChartText &text) override;
    std::unique_ptr<ChartGraphics> newLayer(int w, int h) override;
    void drawLayer(ChartGraphics &layer, double x, double y, double w, double h) override;

private:
    void flushLines();
    void strokePen();
    QFont fontOfSize(const QString &family, double size) const;
    double half() const { return m_penSize / 2; }

    QImage m_image;
    std::unique_ptr<QPainter> m_own;
    QPainter *m_painter;
    int m_width;
    int m_height;
    QColor m_colour = Qt::black;
    double m_penSize = 1;
    QString m_family;
    double m_textSize = 12;
    QVector<QLineF> m_lines;
};
