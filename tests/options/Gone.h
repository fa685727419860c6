#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QPointer>

// Whether an object has been deleted within a short wait, pending deletions carried out.
template<class T>
bool gone(const QPointer<T> &object, int timeoutMs = 2000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (object && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return object.isNull();
}
