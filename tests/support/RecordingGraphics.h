#pragma once

#include "charts/ChartGraphics.h"

#include <QStringList>

// A chart surface that draws nothing and writes down every call, one line each, with numbers
// in their shortest form. Text is measured by fixed rules, so layouts do not depend on fonts:
// ascent 0.75 of the text size, descent 0.25, each character 0.5 of the size wide, one line
// 1.25 of the size high.
class RecordingGraphics : public ChartGraphics
{
public:
    RecordingGraphics(int width = 400, int height = 300);

    QStringList calls;
    // Only calls that begin with one of these words are kept (all when empty).
    QStringList only;

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    void setForeColor(const QColor &colour) override;
    void setPenSize(double size) override;
    double penWidth() const override { return m_pen; }
    void setAntiAlias(bool on) override;
    void setFont(const QString &name) override;
    void setTextSize(double size) override;
    double textAscent() override { return 0.75 * m_size; }
    double textWidth(const QString &text) override { return 0.5 * m_size * text.size(); }
    double textHeight(const QString &, double) override { return 1.25 * m_size; }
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

    // The calls that begin with a word, e.g. all "line" calls.
    QStringList callsOf(const QString &word) const;

private:
    void record(const QString &word, const QList<double> &numbers, const QString &extra = {});

    int m_width;
    int m_height;
    double m_pen = 1;
    double m_size = 12;
};
