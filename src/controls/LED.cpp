/*
 * Shows a lamp picture picked by state and turns claimed presses into MouseUp signals. Update
 * stores the state, swaps the picture and asks for a repaint; paintEvent later draws whatever
 * picture is current. A press goes to the handler first, and its answer decides whether the
 * release is reported.
 */
#include "LED.h"

#include "common/AppPictures.h"

#include <QMouseEvent>
#include <QPainter>

LED::LED(QWidget *parent)
    : QWidget(parent)
    , pic(LEDdisabled())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    resize(16, 16);
}

void LED::Update(qint64 state, bool force)
{
    QMutexLocker locker(&mLock);
    // With force the picture is fetched again even for a state that is already set.
    if (state == mLEDColor && !force)
        return;
    mLEDColor = state;
    switch (state) {
    case -1:
        pic = LEDdisabled();
        break;
    case 0:
        pic = LEDgreenON();
        break;
    case 1:
        pic = LEDgreenOFF();
        break;
    case 20:
        pic = LEDredON();
        break;
    case 21:
        pic = LEDredOFF();
        break;
    default:
        break; // other states are stored but keep the picture
    }
    update();
}

void LED::paintEvent(QPaintEvent *)
{
    const PictureRef shown = pic;
    if (!shown)
        return;
    QPainter painter(this);
    shown->draw(painter, QPointF(0, 0));
}

void LED::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    // Without a handler the press counts as unclaimed, and its release stays silent.
    mPressClaimed = mMouseDownHandler && mMouseDownHandler(p.x(), p.y());
}

void LED::mouseReleaseEvent(QMouseEvent *event)
{
    if (!mPressClaimed)
        return;
    mPressClaimed = false;
    const QPoint p = event->position().toPoint();
    emit MouseUp(p.x(), p.y());
}
