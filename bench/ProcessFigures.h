#pragma once

// The processor time of any running process from /proc and the machine's load, beside the
// programs the bench starts.
#include "Spawned.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <unistd.h>

namespace ProgramBench {

using Spawn::Clock;
using Spawn::msUntil;
using Spawn::ReapMs;
using Spawn::secondsSince;
using Spawn::Spawned;
using Spawn::SpawnSetup;

// User and system seconds of a running process, every thread counted, ended ones too (fields
// utime and stime of /proc/<pid>/stat, in clock ticks); -1 when it cannot be read.
inline double processCpuSeconds(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The name in parentheses may hold blanks: the fields are counted after its end.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) /
           double(::sysconf(_SC_CLK_TCK));
}

// The seconds the process's threads that live now have run (the first field of each thread's
// /proc/<pid>/task/<tid>/schedstat, in nanoseconds): finer than processCpuSeconds, but blind to
// threads that have ended, so only for a stretch in which none come and go.
inline double liveThreadsRunSeconds(pid_t pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    double seconds = 0;
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (schedstat.open(QIODevice::ReadOnly))
            seconds += schedstat.readAll().split(' ').value(0).toDouble() / 1e9;
    }
    return seconds;
}

// The seconds one clock tick of processCpuSeconds stands for.
inline double cpuTickSeconds()
{
    return 1.0 / double(::sysconf(_SC_CLK_TCK));
}

// The machine's processor time so far, from /proc/stat's first line: busy (everything but idle
// and waiting for I/O) and stolen (taken by the host of a virtual machine), in clock ticks.
struct MachineTime
{
    qint64 busy = 0;
    qint64 steal = 0;
    qint64 total = 0;

    static MachineTime now()
    {
        QFile stat(QStringLiteral("/proc/stat"));
        MachineTime t;
        if (!stat.open(QIODevice::ReadOnly))
            return t;
        const QList<QByteArray> fields = stat.readLine().simplified().split(' ');
        for (qsizetype i = 1; i < fields.size() && i <= 8; ++i) {
            const qint64 ticks = fields.at(i).toLongLong();
            t.total += ticks;
            if (i != 4 && i != 5) // idle, iowait
                t.busy += ticks;
            if (i == 8)
                t.steal = ticks;
        }
        return t;
    }
    // Since the earlier reading: "busy B % of N cores, stolen S %" of the machine's time.
    QString since(const MachineTime &earlier) const
    {
        const double all = double(qMax<qint64>(total - earlier.total, 1));
        return QStringLiteral("machine busy %1 % of its %2 cores, stolen %3 %")
            .arg(100 * double(busy - earlier.busy) / all, 0, 'f', 1)
            .arg(::sysconf(_SC_NPROCESSORS_ONLN))
            .arg(100 * double(steal - earlier.steal) / all, 0, 'f', 1);
    }
};

// /proc/loadavg's three averages.
inline QString loadAverage()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    if (!load.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(load.readAll()).section(QLatin1Char(' '), 0, 2);
}

} // namespace ProgramBench
