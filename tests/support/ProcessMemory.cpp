/*
 * Takes resident and peak figures from /proc, in kB that ownBytes() turns into bytes with -1 kept
 * for a failed read, and heap figures from glibc's mallinfo2().
 */
#include "ProcessMemory.h"

#include <QFile>
#include <QRegularExpression>

#include <malloc.h>

namespace ProcessMemory {

qint64 statusKb(qint64 pid, const char *field)
{
    QFile status(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid)
                         : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Multiline lets ^ match at the start of each line: "VmRSS:  5120 kB" gives 5120.
    const QRegularExpression line(QStringLiteral("^%1:\\s*(\\d+) kB").arg(QLatin1String(field)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

namespace {

qint64 ownBytes(const char *field)
{
    const qint64 kb = statusKb(0, field);
    return kb < 0 ? -1 : kb * 1024;
}

} // namespace

qint64 allocatedBytes()
{
    // Blocks that malloc mapped on their own are not in uordblks, so hblkhd adds them.
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
}

qint64 residentBytes()
{
    return ownBytes("VmRSS");
}

qint64 peakResidentBytes()
{
    return ownBytes("VmHWM");
}

bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace ProcessMemory
