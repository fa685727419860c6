/*
 * Draws nothing: drawing calls become lines of text in calls, so a test can compare a drawing as a
 * list of strings. The methods hand a word, numbers and an optional text to record(), which
 * applies the filter in only and appends the line. Layers are recorders too, and their lines join
 * the parent's list when they are drawn.
 */
#include "RecordingGraphics.h"

#include "charts/ChartNumbers.h"

RecordingGraphics::RecordingGraphics(int width, int height)
    : m_width(width)
    , m_height(height)
{}

void RecordingGraphics::record(const QString &word, const QList<double> &numbers,
                               const QString &extra)
{
    // An empty only lets every word through; otherwise a word it does not contain leaves no line.
    if (!only.isEmpty() && !only.contains(word))
        return;
    // The extra text comes before the numbers: word, extra, then each number after a blank.
    QString line = word;
    if (!extra.isEmpty())
        line += u' ' + extra;
    for (double n : numbers)
        line += u' ' + ChartNumbers::format(n);
    calls.append(line);
}

void RecordingGraphics::setForeColor(const QColor &colour)
{
    record(QStringLiteral("color"), {}, colour.name().mid(1).toUpper());
}

void RecordingGraphics::setPenSize(double size)
{
    // Stored apart from record(), so the value is kept even when the filter drops the line.
    m_pen = size;
    record(QStringLiteral("pen"), {size});
}

void RecordingGraphics::setAntiAlias(bool on)
{
    record(QStringLiteral("antialias"), {on ? 1.0 : 0.0});
}

void RecordingGraphics::setFont(const QString &name)
{
    record(QStringLiteral("font"), {}, name);
}

void RecordingGraphics::setTextSize(double size)
{
    m_size = size;
    record(QStringLiteral("size"), {size});
}

void RecordingGraphics::drawLine(double x1, double y1, double x2, double y2)
{
    record(QStringLiteral("line"), {x1, y1, x2, y2});
}

void RecordingGraphics::drawRect(double x, double y, double w, double h)
{
    record(QStringLiteral("rect"), {x, y, w, h});
}

void RecordingGraphics::fillRect(double x, double y, double w, double h)
{
    record(QStringLiteral("fillrect"), {x, y, w, h});
}

void RecordingGraphics::drawOval(double x, double y, double w, double h)
{
    record(QStringLiteral("oval"), {x, y, w, h});
}

void RecordingGraphics::fillOval(double x, double y, double w, double h)
{
    record(QStringLiteral("filloval"), {x, y, w, h});
}

void RecordingGraphics::drawPolygon(const QList<QPointF> &corners)
{
    QList<double> numbers;
    for (const QPointF &p : corners)
        numbers << p.x() << p.y();
    record(QStringLiteral("poly"), numbers);
}

void RecordingGraphics::fillPolygon(const QList<QPointF> &corners)
{
    QList<double> numbers;
    for (const QPointF &p : corners)
        numbers << p.x() << p.y();
    record(QStringLiteral("fillpoly"), numbers);
}

void RecordingGraphics::drawString(const QString &text, double x, double y, double maxWidth)
{
    QList<double> numbers{x, y};
    if (maxWidth > 0)
        numbers << maxWidth;
    record(QStringLiteral("string"), numbers, u'"' + text + u'"');
}

void RecordingGraphics::drawText(const ChartText &t)
{
    const QString extra = u'"' + t.text + QStringLiteral("\" ") + t.font + u' ' +
                          t.colour.name().mid(1).toUpper() + QStringLiteral(" h") +
                          QString::number(int(t.hAlign)) + QStringLiteral(" v") +
                          QString::number(int(t.vAlign));
    record(QStringLiteral("text"), {t.size, t.x, t.y, t.rotation}, extra);
}

std::unique_ptr<ChartGraphics> RecordingGraphics::newLayer(int w, int h)
{
    auto layer = std::make_unique<RecordingGraphics>(w, h);
    // The layer takes the filter as it is now; a later change to only does not reach it.
    layer->only = only;
    record(QStringLiteral("layer"), {double(w), double(h)});
    return layer;
}

void RecordingGraphics::drawLayer(ChartGraphics &layer, double x, double y, double w, double h)
{
    // Copied at draw time, before the drawlayer line and past this recorder's filter; a layer
    // drawn twice is listed twice, and each level of nesting indents by two more blanks.
    if (auto *recorded = dynamic_cast<RecordingGraphics *>(&layer)) {
        for (const QString &call : std::as_const(recorded->calls))
            calls.append(QStringLiteral("  ") + call);
    }
    record(QStringLiteral("drawlayer"), {x, y, w, h});
}

QStringList RecordingGraphics::callsOf(const QString &word) const
{
    QStringList out;
    for (const QString &call : calls) {
        // The blank after the word keeps "layer" from matching a longer word that starts with it,
        // and a polygon without corners is the bare word. Lines copied from a layer start with
        // blanks, so a plain word does not find them.
        if (call == word || call.startsWith(word + u' '))
            out.append(call);
    }
    return out;
}
