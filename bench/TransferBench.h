#pragma once

// Shared pieces of the in-process transfer benchmark: socat pairs, the lrzsz tools started on a
// pair's end, the event loop turned until something holds, files compared.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace TransferBench {

// An lrzsz tool with its standard input and output on fd, in its own process group.
inline std::unique_ptr<QProcess> startTool(const QString &program, const QStringList &arguments,
                                           const QString &dir, int fd)
{
    auto process = std::make_unique<QProcess>();
    process->setWorkingDirectory(dir);
    process->setStandardErrorFile(QProcess::nullDevice());
    process->setChildProcessModifier([fd] {
        ::setpgid(0, 0);
        ::dup2(fd, 0);
        ::dup2(fd, 1);
        ::fcntl(0, F_SETFL, ::fcntl(0, F_GETFL) & ~O_NONBLOCK);
    });
    process->start(program, arguments);
    process->waitForStarted(5000);
    return process;
}

inline void stop(QProcess &process)
{
    if (process.state() != QProcess::NotRunning) {
        ::kill(-pid_t(process.processId()), SIGKILL);
        process.waitForFinished(5000);
    }
}

// Runs the event loop as the program does, looking at done every few milliseconds.
inline void turnUntil(const std::function<bool()> &done, int lookMs = 5)
{
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    look.start(lookMs);
    if (!done())
        loop.exec();
}

inline bool sameFile(const QString &a, const QString &b)
{
    QFile x(a), y(b);
    return x.open(QIODevice::ReadOnly) && y.open(QIODevice::ReadOnly) && x.readAll() == y.readAll();
}

// XMODEM keeps the padding of the last block: the file, then SUB bytes only.
inline bool samePadded(const QString &sent, const QString &received)
{
    QFile x(sent), y(received);
    if (!x.open(QIODevice::ReadOnly) || !y.open(QIODevice::ReadOnly))
        return false;
    const QByteArray a = x.readAll(), b = y.readAll();
    return b.startsWith(a) && b.mid(a.size()).count(char(0x1A)) == b.size() - a.size();
}

// A file of random bytes (kb KB when set, else fallback bytes) at path.
inline QString randomFile(const QString &path, int kb, int fallback, quint32 seed)
{
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    QByteArray data(kb > 0 ? kb * 1024 : fallback, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char &c : data)
        c = char(random.bounded(256));
    out.write(data);
    return path;
}

inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// The value below which share of the values lie (0.5 the median, 0.99 the 99th percentile).
inline double percentile(QList<double> values, double share)
{
    std::sort(values.begin(), values.end());
    if (values.isEmpty())
        return 0;
    return values.at(qMin<qsizetype>(values.size() - 1, qsizetype(share * values.size())));
}

// A tools' run this much slower than the fastest of its kind waited out a receiver's time-out.
constexpr double ToolTimeOutSeconds = 4;

// The runs that waited out no time-out: of the tools' kinds (tools), the ones within
// ToolTimeOutSeconds of the fastest; of ours, every run.
inline QList<double> withoutTimeOut(const QList<double> &times, bool tools)
{
    if (!tools || times.isEmpty())
        return times;
    const double fastest = *std::min_element(times.begin(), times.end());
    QList<double> kept;
    for (double t : times) {
        if (t < fastest + ToolTimeOutSeconds)
            kept.append(t);
    }
    return kept;
}

// socat joining two fresh ptys, linked as a and b in a folder of their own or the given one.
struct SocatPair
{
    QTemporaryDir own;
    QString a;
    QString b;
    QProcess socat;
    SocatPair()
        : SocatPair(QString())
    {}
    explicit SocatPair(const QString &folder)
        : a((folder.isEmpty() ? own.path() : folder) + QStringLiteral("/a"))
        , b((folder.isEmpty() ? own.path() : folder) + QStringLiteral("/b"))
    {
        socat.setChildProcessModifier([] { ::setpgid(0, 0); });
        socat.start("socat", {"pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b});
        QElapsedTimer clock;
        clock.start();
        turnUntil([&] {
            return (QFileInfo::exists(a) && QFileInfo::exists(b)) || clock.elapsed() > 5000;
        });
    }
    ~SocatPair() { stop(socat); }
    // One end opened for a tool; the caller closes it once the tool has started.
    static int open(const QString &end)
    {
        return ::open(QFile::encodeName(end).constData(), O_RDWR | O_NOCTTY);
    }
};

// An lrzsz tool on a pty's path (a socat pair's end).
inline std::unique_ptr<QProcess> startOnEnd(const QString &program, const QStringList &arguments,
                                            const QString &dir, const QString &end)
{
    const int fd = SocatPair::open(end);
    auto process = startTool(program, arguments, dir, fd);
    ::close(fd);
    return process;
}

inline QStringList receiverArguments(const QString &receiver, const QString &received)
{
    return QStringList{"-b", "-q"} +
           (receiver == "rx" ? QStringList{"-c", received} : QStringList{});
}

} // namespace TransferBench
