#pragma once

#include <QObject>

#include <functional>

class QEvent;

// Hands the events of one object to a function before the object sees them; the function
// returns true to swallow an event. It lives as long as the object it watches.
class EventHook : public QObject
{
public:
    using Handler = std::function<bool(QEvent *)>;

    static EventHook *install(QObject *watched, Handler handler);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    EventHook(QObject *watched, Handler handler);

    Handler mHandler;
};
