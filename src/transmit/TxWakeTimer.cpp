/*
 * Wraps a one-shot kernel timer in a Qt signal. wakeAt arms the descriptor and enables the
 * notifier; when the time comes, onReadable disables it again and emits woken, so each wake needs
 * a new wakeAt.
 */
#include "TxWakeTimer.h"

#include <QSocketNotifier>

#include <cerrno>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

TxWakeTimer::TxWakeTimer(QObject *parent)
    : QObject(parent)
{
    mFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (mFd < 0)
        return;
    mNotifier = new QSocketNotifier(mFd, QSocketNotifier::Read, this);
    mNotifier->setEnabled(false);
    connect(mNotifier, &QSocketNotifier::activated, this, &TxWakeTimer::onReadable);
}

TxWakeTimer::~TxWakeTimer()
{
    // The notifier goes before its descriptor is closed, so it never watches a closed or reused
    // number.
    delete mNotifier;
    if (mFd >= 0)
        ::close(mFd);
}

qint64 TxWakeTimer::now()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

bool TxWakeTimer::wakeAt(qint64 atUs)
{
    if (mFd < 0)
        return false;
    // Zero would disarm the timer: a time at or before the clock's start still fires.
    const qint64 at = qMax<qint64>(atUs, 1);
    // The zeroed interval makes the timer fire once.
    itimerspec spec{};
    spec.it_value.tv_sec = time_t(at / 1000000);
    spec.it_value.tv_nsec = long(at % 1000000) * 1000;
    if (::timerfd_settime(mFd, TFD_TIMER_ABSTIME, &spec, nullptr) != 0)
        return false;
    mNotifier->setEnabled(true);
    return true;
}

void TxWakeTimer::stop()
{
    if (mFd < 0)
        return;
    const itimerspec off{};
    ::timerfd_settime(mFd, 0, &off, nullptr);
    mNotifier->setEnabled(false);
}

void TxWakeTimer::onReadable()
{
    quint64 expirations = 0;
    if (::read(mFd, &expirations, sizeof expirations) < 0 && errno == EAGAIN)
        return; // re-armed meanwhile: not due yet
    // Disabled before the signal, because a handler may call wakeAt, which enables it again.
    mNotifier->setEnabled(false);
    emit woken();
}
