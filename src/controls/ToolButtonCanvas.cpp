/*
 * Runs a button on two flags: mValue is the look shown now, mToggleState the value it settles on
 * after a release. PressButton changes mValue and notes a pending action in mDoAction;
 * ReleaseButton raises Action if it is still pending, updates mToggleState and copies it back to
 * mValue. Painting only picks one of the pictures made by Initialize, going by enabled state,
 * value, hover and palette. The first show runs Initialize, so a Mask set after that needs another
 * call to take effect.
 */
#include "ToolButtonCanvas.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

ToolButtonCanvas::ToolButtonCanvas(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void ToolButtonCanvas::setValue(bool value)
{
    mValue = value;
    // The settled value must change too, or mRelease would bring the old one back after the next
    // click. Action is not raised.
    mToggleState = value;
    update();
}

void ToolButtonCanvas::Initialize()
{
    mToggleState = false;
    mValue = false;
    mReleased = CreateIcon(Mask, false, false);
    mReleasedDark = CreateIcon(Mask, true, false);
    mPressed = CreateIcon(Mask, false, true);
    mPressedDark = CreateIcon(Mask, true, true);
    mMouseOverReleased = CreateIcon(Mask, false, false);
    mMouseOverPressed = CreateIcon(Mask, false, true);
    mMouseOverReleasedDark = CreateIcon(Mask, true, false);
    mMouseOverPressedDark = CreateIcon(Mask, true, true);
    mReleasedDisabled = CreateIcon(Mask, false, false);
    mReleasedDisabledDark = CreateIcon(Mask, true, false);
    // The pressed disabled pair passes false for pressed as well, which gives it the faded
    // strength instead of the full one.
    mPressedDisabled = CreateIcon(Mask, false, false);
    mPressedDisabledDark = CreateIcon(Mask, true, false);
    update();
}

void ToolButtonCanvas::Push()
{
    // isEnabled() is also False inside a disabled parent.
    if (!isEnabled())
        return;
    // Both halves run back to back, so a push button goes to true and returns to false with one
    // Action, whether ActionOnPress is set or not. The mouse-down handler is not asked.
    PressButton();
    ReleaseButton();
}

void ToolButtonCanvas::Activate()
{
    activated = true;
    update();
}

void ToolButtonCanvas::Deactivate()
{
    activated = false;
    update();
}

bool ToolButtonCanvas::darkAppearance()
{
    // Lightness runs from 0 to 255 and is split in the middle. The palette is read on each call,
    // so a changed palette counts at the next paint.
    return QApplication::palette().color(QPalette::Window).lightness() < 128;
}

PictureRef ToolButtonCanvas::currentPicture() const
{
    const bool dark = darkAppearance();
    if (!activated || !isEnabled()) {
        if (mValue)
            return dark ? mPressedDisabledDark : mPressedDisabled;
        return dark ? mReleasedDisabledDark : mReleasedDisabled;
    }
    if (mValue) {
        if (mMouseIsOver)
            return dark ? mMouseOverPressedDark : mMouseOverPressed;
        return dark ? mPressedDark : mPressed;
    }
    if (mMouseIsOver)
        return dark ? mMouseOverReleasedDark : mMouseOverReleased;
    return dark ? mReleasedDark : mReleased;
}

void ToolButtonCanvas::paintEvent(QPaintEvent *)
{
    const PictureRef picture = currentPicture();
    if (!picture)
        return;
    QPainter painter(this);
    // A picture larger than the widget gets a negative offset and is cropped equally on both
    // sides.
    const QPointF topLeft((width() - picture->width()) / 2.0, (height() - picture->height()) / 2.0);
    picture->draw(painter, topLeft);
}

void ToolButtonCanvas::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (mOpened)
        return;
    // Showing the button again after a hide must not reset its value, so the set-up runs only
    // once.
    mOpened = true;
    Initialize();
    activated = true;
    emit Open();
}

bool ToolButtonCanvas::inside(const QPoint &p) const
{
    return p.x() >= 0 && p.x() < width() && p.y() >= 0 && p.y() < height();
}

void ToolButtonCanvas::PressButton()
{
    const bool v = mValue;
    switch (ButtonType) {
    case PushType:
    case LatchingType:
        // A button that is already latched sets no new pending action when pressed again.
        if (!v) {
            mValue = true;
            mDoAction = true;
        }
        break;
    case ToggleType:
        mValue = !v;
        mDoAction = true;
        break;
    default:
        return;
    }
    mDragValue = mValue;
    update();
    if (ActionOnPress && mDoAction) {
        // Cleared before the signal, so that ReleaseButton does not raise Action a second time for
        // the same press.
        mDoAction = false;
        emit Action();
    }
}

void ToolButtonCanvas::ReleaseButton()
{
    if (!ActionOnPress && mDoAction) {
        mDoAction = false;
        emit Action();
    }
    // A toggle that was off has mValue true from the press and mToggleState still false; flipping
    // it here makes mRelease keep the true. PushType leaves mToggleState alone and so springs
    // back.
    if (ButtonType == ToggleType)
        mToggleState = !mToggleState;
    else if (ButtonType == LatchingType)
        mToggleState = true;
    mRelease();
}

void ToolButtonCanvas::mRelease()
{
    mValue = mToggleState;
    update();
}

void ToolButtonCanvas::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    // mMouseDown is true only when the handler claimed the press; moves are then ignored and the
    // release just emits MouseUp.
    mMouseDown = mMouseDownHandler ? mMouseDownHandler(p.x(), p.y()) : false;
    if (!mMouseDown)
        PressButton();
}

void ToolButtonCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (mMouseDown || ActionOnPress)
        return;
    const bool in = inside(event->position().toPoint());
    mMouseIsOver = in && mMouseOverPressed;
    // Dragging out shows the value from before the press, dragging back in the pressed one. A
    // toggle going from on to off has mDragValue false, so it looks on again while the pointer is
    // outside.
    const bool shown = in ? mDragValue : !mDragValue;
    if (shown != mValue) {
        mValue = shown;
        update();
    }
}

void ToolButtonCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (mMouseDown) {
        emit MouseUp(p.x(), p.y());
        return;
    }
    // With ActionOnPress the action is already done, so the release settles the value wherever the
    // pointer is.
    if (ActionOnPress || inside(p))
        ReleaseButton();
}

void ToolButtonCanvas::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // Without a Mask, or before Initialize, there is no hover picture and the hover flag stays as
    // it is.
    if (!mMouseOverReleased)
        return;
    mMouseIsOver = true;
    update();
}

void ToolButtonCanvas::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (!mMouseOverReleased)
        return;
    mMouseIsOver = false;
    update();
}

PictureRef ToolButtonCanvas::CreateIcon(const PictureRef &source, bool dark, bool pressed)
{
    if (!source)
        return nullptr;
    const QRgb fill = dark ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    // The offset lightens the source and so thins the glyph: a black pixel gets alpha 147 in the
    // light look, 175 in the dark one and 255 when pressed.
    const int offset = pressed ? 0 : (dark ? 80 : 108);
    QList<QImage> result;
    result.reserve(source->representationCount());
    for (const QImage &rep : source->representations()) {
        // The colour channels without transparency: what is see-through counts as the light
        // ground the glyphs are drawn on.
        QImage grey(rep.size(), QImage::Format_RGB32);
        grey.fill(Qt::white);
        {
            QPainter painter(&grey);
            painter.drawImage(0, 0, rep);
        }
        QImage glyph(rep.size(), QImage::Format_ARGB32);
        for (int y = 0; y < grey.height(); ++y) {
            const QRgb *in = reinterpret_cast<const QRgb *>(grey.constScanLine(y));
            QRgb *out = reinterpret_cast<QRgb *>(glyph.scanLine(y));
            for (int x = 0; x < grey.width(); ++x) {
                // Capped at 255 so that alpha cannot go below 0; in the light look, greys from 147
                // up vanish completely.
                const int level = qMin(qGray(in[x]) + offset, 255);
                out[x] = qRgba(qRed(fill), qGreen(fill), qBlue(fill), 255 - level);
            }
        }
        // A new QImage starts with a ratio of 1, so the ratio of the source image has to be
        // carried over.
        glyph.setDevicePixelRatio(rep.devicePixelRatio());
        result.append(glyph);
    }
    return std::make_shared<const Picture>(source->size(), result);
}
