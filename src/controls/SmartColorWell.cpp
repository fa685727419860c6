/*
 * Shows a colour in a framed swatch that can be changed by a click, a dropped hexadecimal text or
 * a call. A press is tracked through moves until finishPress ends it, either by opening the colour
 * dialog or, after a drag of the colour as text, without it. ColorSelected holds the current
 * colour, and lastColorAsHexString the last text parsed, so that the same text is not parsed
 * twice. Painting builds the whole picture in an image first, then copies it to the widget, faded
 * when the control is dimmed.
 */
#include "SmartColorWell.h"

#include "ToolButtonCanvas.h"

#include <QColorDialog>
#include <QCursor>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {

QColor grey(qreal value)
{
    return QColor::fromHsvF(0, 0, qBound(0.0, value, 1.0));
}

// The colour with the same hue and saturation and its value lowered, opaque.
QColor lowered(const QColor &colour, qreal amount)
{
    const QColor hsv = colour.toHsv();
    // A grey has no hue and reports -1, for which 0 is used. The value stops at 0: 0.3 lowered by
    // 0.44 gives black.
    const qreal hue = hsv.hsvHueF() < 0 ? 0 : hsv.hsvHueF();
    return QColor::fromHsvF(hue, hsv.hsvSaturationF(), qMax(0.0, hsv.valueF() - amount)).toRgb();
}

} // namespace

SmartColorWell::SmartColorWell(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

// Paints before returning, where update() would only queue it, so the pressed look is on screen
// before a dialog or drag blocks the caller.
void SmartColorWell::repaintNow()
{
    repaint();
}

void SmartColorWell::setColor(const QColor &colour)
{
    if (colour.rgba() == ColorSelected.rgba())
        return;
    ColorSelected = colour;
    // The remembered text no longer describes the colour; without this reset, setting that same
    // text again would be ignored.
    lastColorAsHexString = QStringLiteral("?");
    repaintNow();
    emit ColorChange(ColorSelected);
}

QString SmartColorWell::getColorAsHexString() const
{
    // Each component takes two digits, padded with a zero: 10, 128, 255 gives #0A80FF. Alpha is
    // left out.
    return QStringLiteral("#%1%2%3")
        .arg(ColorSelected.red(), 2, 16, QLatin1Char('0'))
        .arg(ColorSelected.green(), 2, 16, QLatin1Char('0'))
        .arg(ColorSelected.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QColor SmartColorWell::integer2Color(qint64 n)
{
    // Red is what remains above the low 16 bits, green the next byte, blue the rest: 1193046
    // (0x123456) gives 18, 52 and 86. A value of 0x1000000 gives red 256, held at 255.
    const qint64 red = qint64(double(n) / 65536);
    const qint64 green = qint64(double(n - red * 65536) / 256);
    const qint64 blue = n - red * 65536 - green * 256;
    // Components beyond one byte are clamped.
    return QColor(int(qBound(qint64(0), red, qint64(255))),
                  int(qBound(qint64(0), green, qint64(255))),
                  int(qBound(qint64(0), blue, qint64(255))));
}

void SmartColorWell::setColorFromHexString(const QString &text)
{
    if (text == lastColorAsHexString)
        return;
    lastColorAsHexString = text;
    const QColor kept = ColorSelected;
    QString rest = text;
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        rest.remove(hash, 1);
    // Reading stops at the first character that is no hexadecimal digit, and a text that starts
    // with one gives 0, black. Digits are not doubled for short forms: F00 is read as 0x000F00,
    // which is green 15.
    qint64 value = 0;
    for (QChar c : rest) {
        const int digit = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
        if (digit < 0)
            break;
        value = (value << 4) | digit;
        if (value > 0xFFFFFFFFLL) // longer texts wrap like a 32-bit hexadecimal literal
            value &= 0xFFFFFFFFLL;
    }
    ColorSelected = integer2Color(value);
    // Different texts can name the same colour, such as #ff0000 and FF0000; the signal goes out
    // only when the colour itself changes.
    if (ColorSelected.rgba() != kept.rgba()) {
        repaintNow();
        emit ColorChange(ColorSelected);
    }
}

// Both edges count: with a width of 40 and a Margin of 5, x from 5 to 35 is inside.
bool SmartColorWell::withinColorBox(int x, int y) const
{
    return Margin <= x && x <= width() - Margin && Margin <= y && y <= height() - Margin;
}

bool SmartColorWell::withinControl(int x, int y) const
{
    return x >= 0 && x < width() && y >= 0 && y < height();
}

bool SmartColorWell::runColorPicker(QColor &colour, const QString &prompt)
{
    // A cancelled dialog returns an invalid colour; the caller's colour then stays as it was.
    const QColor chosen = QColorDialog::getColor(colour, this, prompt);
    if (!chosen.isValid())
        return false;
    colour = chosen.toRgb();
    return true;
}

void SmartColorWell::pickColor()
{
    QColor working = ColorSelected;
    // While the dialog is open this flag makes presses ignored and keeps the control from looking
    // dimmed, though the dialog has taken the active window.
    pickingColor = true;
    repaintNow();
    const bool confirmed = runColorPicker(working, PickerPromptText);
    pickingColor = false;
    // After a cancel this puts back the colour held before the dialog opened. After a confirmation
    // the signal follows even if the same colour was chosen, unlike in setColor.
    ColorSelected = working;
    if (confirmed) {
        lastColorAsHexString = QStringLiteral("?");
        emit ColorChange(working);
    }
    repaintNow();
}

void SmartColorWell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The setup below runs at the first show only, when the height that decides the margin is
    // known.
    if (mOpened)
        return;
    mOpened = true;
    // A Margin of 0 means choose one: 2 below a height of 20, otherwise 5. A negative Margin ends
    // up as 0, giving a swatch without a border.
    if (Margin == 0)
        Margin = height() < 20 ? 2 : 5;
    Margin = qMax<qint64>(0, Margin);
    PickerPromptText = QStringLiteral("Pick a color:");
    setAcceptDrops(true);
    emit Open();
}

void SmartColorWell::mousePressEvent(QMouseEvent *event)
{
    mPressAccepted = false;
    if (pickingColor)
        return;
    const QPoint p = event->position().toPoint();
    // A handler that returns true takes the press over; mPressAccepted stays false, so the moves
    // and release that follow are ignored too.
    if (mMouseDownHandler && mMouseDownHandler(p.x(), p.y()))
        return;
    mPressAccepted = true;
    mouseDownX = p.x();
    mouseDownY = p.y();
    draggedColorBox = false;
    mouseDownAndWithin = true;
    repaintNow();
    const Qt::KeyboardModifiers keys = QGuiApplication::keyboardModifiers() | event->modifiers();
    // A drag can start only from the swatch, and needs Control or Alt unless EnableColorDrag is
    // set.
    mouseDownWithinColorBox =
        withinColorBox(p.x(), p.y()) &&
        (EnableColorDrag || (keys & Qt::ControlModifier) || (keys & Qt::AltModifier));
}

void SmartColorWell::mouseMoveEvent(QMouseEvent *event)
{
    if (!mPressAccepted)
        return;
    const QPoint p = event->position().toPoint();
    if (mouseDownWithinColorBox) {
        // The pointer must move 4 pixels or more along one axis, so a slightly shaky click still
        // counts as a click. draggedColorBox limits each press to one drag.
        const bool farEnough = qAbs(mouseDownX - p.x()) > 3 || qAbs(mouseDownY - p.y()) > 3;
        if (farEnough && !draggedColorBox) {
            mouseDownAndWithin = false;
            repaintNow();
            draggedColorBox = true;
            const QPoint inWindow = mapTo(window(), p);
            startColorDrag(getColorAsHexString(), QRect(inWindow - QPoint(6, 6), QSize(12, 12)));
        }
        return;
    }
    const bool within = withinControl(p.x(), p.y());
    if (within != mouseDownAndWithin) {
        mouseDownAndWithin = within;
        repaintNow();
    }
}

void SmartColorWell::startColorDrag(const QString &text, const QRect &)
{
    auto *drag = new QDrag(this);
    auto *data = new QMimeData;
    data->setText(text);
    drag->setMimeData(data);
    // Blocks until the drop or cancel. QDrag owns the data, and Qt deletes the drag object itself.
    drag->exec(Qt::CopyAction);
    // The drag took the release of this press.
    if (mPressAccepted && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        finishPress(mapFromGlobal(QCursor::pos()));
}

void SmartColorWell::mouseReleaseEvent(QMouseEvent *event)
{
    if (mPressAccepted)
        finishPress(event->position().toPoint());
}

void SmartColorWell::finishPress(const QPoint &p)
{
    // Cleared first, because pickColor runs a dialog and events arriving meanwhile must not finish
    // this press again. MouseUp goes out only after that dialog has closed.
    mPressAccepted = false;
    repaintNow();
    mouseDownAndWithin = false;
    if (!draggedColorBox && withinControl(p.x(), p.y()))
        pickColor();
    emit MouseUp(p.x(), p.y());
}

void SmartColorWell::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void SmartColorWell::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasText())
        return;
    setColorFromHexString(event->mimeData()->text());
    event->acceptProposedAction();
}

bool SmartColorWell::isDimmed() const
{
    if (pickingColor)
        return false;
    const QWidget *parent = parentWidget();
    const bool parentDisabled = parent && !parent->isWindow() && !parent->isEnabled();
    return !isEnabled() || !isActiveWindow() || parentDisabled;
}

void SmartColorWell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    draw(painter);
    // Handlers draw on top of the finished control; the painter is valid only during the signal.
    emit Paint(&painter);
}

void SmartColorWell::drawLightFrame(QPainter &p, qreal w, qreal h, qreal t)
{
    // Five overlapping bands, each starting a fifth of the height lower and covering the lower
    // half of the one before, form a gradient that lightens downwards. When pressed, t darkens it:
    // 0.87 becomes 0.43.
    const qreal fills[] = {0.87, 0.90, 0.93, 0.96, 1.00};
    for (int i = 0; i < 5; ++i)
        p.fillRect(QRectF(0, 0.2 * i * h, w, 0.4 * h), grey(fills[i] - t));
    auto frame = [&p](const QRectF &r, const QColor &c) {
        // The half-pixel shift centres a one-pixel pen on whole pixels, which keeps the lines
        // sharp.
        p.setPen(QPen(c, 1));
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    };
    auto line = [&p](qreal x1, qreal y1, qreal x2, qreal y2, const QColor &c) {
        p.setPen(QPen(c, 1));
        p.drawLine(QPointF(x1 + 0.5, y1 + 0.5), QPointF(x2 + 0.5, y2 + 0.5));
    };
    frame(QRectF(0, 0, w, h), grey(0.50 - t / 2));
    frame(QRectF(1, 1, w - 2, h - 2), grey(0.85 - t));
    line(1, 1, w - 2, 1, grey(0.99 - t));
    line(2, 2, w - 3, 2, grey(0.93 - t));
    line(2, h - 2, w - 3, h - 2, grey(0.95 - t));
}

void SmartColorWell::draw(QPainter &g)
{
    const qreal w = width() - cShrink;
    const qreal h = height() - cShrink;
    const qreal m = qreal(Margin);
    const bool dark = ToolButtonCanvas::darkAppearance();
    const qreal t = mouseDownAndWithin ? 0.44 : 0.0;

    // Drawn apart so that the finished picture can be faded as one; fading each shape separately
    // would let the overlapping ones show through each other.
    QImage picture(size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    if (dark) {
        const QPalette pal = palette();
        p.fillRect(QRectF(0, 0, w, h), mouseDownAndWithin ? pal.color(QPalette::Highlight)
                                                          : pal.color(QPalette::Button));
        p.setPen(QPen(pal.color(QPalette::Mid), 1));
        p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    } else {
        drawLightFrame(p, w, h, t);
    }
    QColor c = ColorSelected;
    if (!dark && mouseDownAndWithin)
        c = lowered(ColorSelected, 0.44);
    const QRectF swatch(m, m, w - 2 * m, h - 2 * m);
    p.fillRect(swatch, c);
    // Two darker edges surround the swatch: for a colour of value 0.8 the inner one has 0.7 and
    // the outer one 0.6.
    const QColor c1 = lowered(c, 0.1);
    const QColor c2 = lowered(c1, 0.1);
    p.setPen(QPen(c1, 1));
    p.drawRect(QRectF(m + 1, m + 1, w - 2 * m - 2, h - 2 * m - 1).adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(QPen(c2, 1));
    p.drawRect(swatch.adjusted(0.5, 0.5, -0.5, -0.5));
    p.end();

    // Source mode replaces what is there, alpha included; a transparent fill in the usual mode
    // would change nothing.
    g.setCompositionMode(QPainter::CompositionMode_Source);
    g.fillRect(rect(), Qt::transparent);
    g.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!isDimmed()) {
        g.drawImage(0, 0, picture);
        return;
    }
    g.setOpacity(127.0 / 255.0);
    g.drawImage(0, 0, picture);
    g.setOpacity(1.0);
    // In an inactive window the swatch fades with the rest, whatever AlsoDimColor says.
    if (isActiveWindow() && !AlsoDimColor) // the swatch itself stays unfaded
        g.drawImage(swatch, picture, swatch);
}
