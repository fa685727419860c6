#include "RunDelay.h"

#include <QFile>

qint64 threadRunDelayNs()
{
    // Time on the CPU, time waiting for it, and the number of turns.
    QFile stats(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stats.open(QIODevice::ReadOnly))
        return 0;
    return stats.readAll().split(' ').value(1).toLongLong();
}
