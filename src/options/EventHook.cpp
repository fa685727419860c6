/*
 * Forwards an object's events to a stored function; the watched object is also the filter's parent
 * and so deletes it.
 */
#include "options/EventHook.h"

EventHook::EventHook(QObject *watched, Handler handler)
    : QObject(watched)
    , mHandler(std::move(handler))
{}

EventHook *EventHook::install(QObject *watched, Handler handler)
{
    auto *hook = new EventHook(watched, std::move(handler));
    watched->installEventFilter(hook);
    return hook;
}

bool EventHook::eventFilter(QObject *watched, QEvent *event)
{
    Q_UNUSED(watched);
    return mHandler(event);
}
