#pragma once

#include <QObject>

class QSocketNotifier;

// Wakes the event loop at an absolute point of the monotonic clock with microsecond precision.
// The event loop's own timers round their waits to whole milliseconds; a kernel timer whose
// descriptor the loop watches does not, so paced sends keep their gaps without spinning.
class TxWakeTimer : public QObject
{
    Q_OBJECT

public:
    explicit TxWakeTimer(QObject *parent = nullptr);
    ~TxWakeTimer() override;

    // Microseconds on the monotonic clock; the time base of every deadline here.
    static qint64 now();

    // Arms the timer for the absolute time atUs (a time already past fires at once). False when
    // the system has no such timer; callers then fall back to the event loop's timers.
    bool wakeAt(qint64 atUs);
    void stop();
    bool isValid() const { return mFd >= 0; }

signals:
    void woken();

private:
    void onReadable();

    int mFd = -1;
    QSocketNotifier *mNotifier = nullptr;
};
