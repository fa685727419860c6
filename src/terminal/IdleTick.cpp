#include "terminal/IdleTick.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QPointer>

namespace {

QList<IdleTick *> &restingTicks()
{
    static QList<IdleTick *> ticks;
    return ticks;
}

// The user's input anywhere in the program can change what a window shows (a menu item, a
// dialog, a key), so it wakes the resting windows; with none resting it costs a type check.
class InputWaker : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Drop:
        case QEvent::TouchBegin:
            if (!restingTicks().isEmpty())
                IdleTick::wakeAll();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

void watchInput()
{
    static QPointer<InputWaker> waker;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || (waker && waker->parent() == app))
        return;
    waker = new InputWaker(app);
    app->installEventFilter(waker);
}

} // namespace

IdleTick::IdleTick(std::function<void()> wake)
    : mWake(std::move(wake))
{}

IdleTick::~IdleTick()
{
    restingTicks().removeAll(this);
}

int IdleTick::next(qint64 nowMs, bool quiet, int period, qint64 wallMs)
{
    if (!quiet || period >= RestMs) {
        mQuietSince = quiet ? (mQuietSince < 0 ? nowMs : mQuietSince) : -1;
        setResting(false);
        return period;
    }
    if (mQuietSince < 0)
        mQuietSince = nowMs;
    if (!mResting && nowMs - mQuietSince < QuietBeforeRestMs)
        return period;
    const int rest = int(RestMs - (wallMs % RestMs + RestMs) % RestMs) + SecondMarginMs;
    // The second turns before a rest would be worth it: the next tick comes at the period.
    if (rest <= period)
        return period;
    setResting(true);
    return rest;
}

bool IdleTick::wake()
{
    mQuietSince = -1;
    const bool was = mResting;
    setResting(false);
    return was;
}

int IdleTick::wakeInterval(int period, qint64 wallMs)
{
    if (period <= 0)
        return 0;
    return int(period - (wallMs % period + period) % period);
}

void IdleTick::wakeAll()
{
    const QList<IdleTick *> ticks = restingTicks();
    for (IdleTick *tick : ticks) {
        if (!restingTicks().contains(tick))
            continue; // a wake before it ended this one
        if (tick->mWake)
            tick->mWake();
        else
            tick->wake();
    }
}

void IdleTick::setResting(bool resting)
{
    if (resting == mResting)
        return;
    mResting = resting;
    if (resting) {
        restingTicks().append(this);
        watchInput();
    } else {
        restingTicks().removeAll(this);
    }
}
