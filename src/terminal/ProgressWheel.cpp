/*
 * Draws a ring of fading spokes whose step a timer advances every 80 ms, one turn in 960 ms.
 * Showing the widget starts the timer and hiding it stops it; the step is kept, so the wheel
 * resumes where it stood.
 */
#include "ProgressWheel.h"

#include <QPainter>

namespace {
constexpr int spokes = 12;
}

ProgressWheel::ProgressWheel(QWidget *parent)
    : QWidget(parent)
{
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % spokes;
        update();
    });
}

void ProgressWheel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    QColor colour = palette().color(QPalette::WindowText);
    QPen pen(colour, qMax(1.5, side / 10.0), Qt::SolidLine, Qt::RoundCap);
    // Spoke m_step is the palest at 0.15 and the one before it reaches 1.0; adding spokes keeps
    // the remainder from going negative when i is below m_step.
    for (int i = 0; i < spokes; ++i) {
        // The newest spoke is darkest; older ones fade behind it.
        colour.setAlphaF(0.15 + 0.85 * ((spokes + i - m_step) % spokes) / (spokes - 1.0));
        pen.setColor(colour);
        painter.setPen(pen);
        painter.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.45));
        painter.rotate(360.0 / spokes);
    }
}

void ProgressWheel::showEvent(QShowEvent *event)
{
    m_timer.start();
    QWidget::showEvent(event);
}

void ProgressWheel::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}
