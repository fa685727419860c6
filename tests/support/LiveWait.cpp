/*
 * Runs a nested event loop while a one-millisecond timer checks the condition and the clock.
 */
#include "LiveWait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

bool waitLive(const std::function<bool()> &condition, int timeoutMs)
{
    QEventLoop loop;
    QTimer look;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (condition() || clock.elapsed() > timeoutMs)
            loop.quit();
    });
    look.start(1);
    if (!condition())
        loop.exec();
    // Asked once more, so the condition must bear repeated calls.
    return condition();
}
