/*
 * Plays the device at the master end of a pty on the same thread as the window under test, so
 * readTimed takes turns between reading and running Qt events. The run delay kept from one read to
 * the next tells how long the thread was held off a CPU.
 */
#include "TxTestPeer.h"

#include "PtyPair.h"
#include "RunDelay.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cerrno>
#include <poll.h>
#include <unistd.h>

TxTestPeer::TxTestPeer(PtyPair &pty)
    : mPty(pty)
    , mRunDelayNs(threadRunDelayNs())
{}

QList<TimedRead> TxTestPeer::readTimed(qint64 count, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QList<TimedRead> reads;
    qint64 total = 0;
    char buffer[65536];
    // The result can be longer than count, since a read takes whatever fits the buffer.
    while (total < count && clock.elapsed() < timeoutMs) {
        const ssize_t n = ::read(mPty.masterFd(), buffer, sizeof buffer);
        if (n > 0) {
            const qint64 runDelay = threadRunDelayNs();
            // Adding 999999 rounds up: a wait of 1 ns counts as 1 ms.
            reads.append({clock.elapsed(), QByteArray(buffer, n),
                          (runDelay - mRunDelayNs + 999999) / 1000000});
            mRunDelayNs = runDelay;
            total += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        pollfd p{mPty.masterFd(), POLLIN, 0};
        ::poll(&p, 1, 1);
    }
    return reads;
}

QByteArray TxTestPeer::read(qint64 count, int timeoutMs)
{
    return joined(readTimed(count, timeoutMs));
}

QByteArray TxTestPeer::joined(const QList<TimedRead> &reads)
{
    QByteArray all;
    for (const TimedRead &r : reads)
        all += r.bytes;
    return all;
}

void TxTestPeer::pump(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
