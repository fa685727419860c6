#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>

// Turns the event loop until done() holds or timeoutMs has passed, waiting at most sliceMs for
// each event; returns done() as it stands at the end, so a late success still counts.
template<typename Done>
bool pumpUntil(Done done, int timeoutMs = 5000, int sliceMs = 5)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                        sliceMs);
    return done();
}

// size bytes of a repeatable pseudo-random sequence: the same seed gives the same bytes.
QByteArray randomBytes(qsizetype size, quint32 seed);
