// What idle windows cost: windows connected to pseudo-terminals nobody writes to, shown as on a
// desktop, at the program's default settings (the application's port watch included). Reported
// as the share of one core over the idle stretch, for one window and for ten, with the system
// calls the process made meanwhile (from /proc: reads and writes; opens are counted by strace
// when it is asked for).
//
// Options: --seconds N (30), --windows N,M (1,10)
#include "BenchSupport.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

namespace {

void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

// System calls that read or wrote, from the kernel's count for this process.
qint64 ioCalls()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    qint64 calls = 0;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("syscr:") || line.startsWith("syscw:"))
            calls += line.mid(6).trimmed().toLongLong();
    }
    return calls;
}

struct Figure
{
    double percent = 0;
    double ioPerSecond = 0;
    bool connected = false;
};

Figure measure(int windows, int seconds)
{
    Bench::AppSetup setup;
    setup.app().Pref_AutoRefreshSerialPorts = true;
    std::vector<std::unique_ptr<Bench::Pty>> ptys;
    QStringList paths;
    for (int i = 0; i < windows; ++i) {
        ptys.push_back(std::make_unique<Bench::Pty>());
        paths << ptys.back()->path;
    }
    setup.listPorts(paths);
    QList<winTerm *> opened;
    Figure f;
    f.connected = true;
    for (int i = 0; i < windows; ++i) {
        winTerm *w = setup.openSettings(QStringLiteral("idle%1").arg(i),
                                        {QStringLiteral("Port = ") + paths.at(i)});
        if (!w) {
            f.connected = false;
            continue;
        }
        w->show();
        w->DoConnect();
        f.connected = f.connected && w->PortOpen;
        opened << w;
    }
    idle(1000); // settle after opening
    const double cpu0 = processCpuSeconds();
    const qint64 io0 = ioCalls();
    idle(seconds * 1000);
    f.percent = (processCpuSeconds() - cpu0) / seconds * 100.0;
    f.ioPerSecond = double(ioCalls() - io0) / seconds;
    for (winTerm *w : opened) {
        w->DoDisconnect();
        Bench::AppSetup::closeWindow(w);
    }
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    Bench::useDefaultPlatform();
    QApplication qapp(argc, argv);
    int seconds = 30;
    QList<int> counts{1, 10};
    const QStringList args = qapp.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--seconds"))
            seconds = args.at(i + 1).toInt();
        if (args.at(i) == QLatin1String("--windows")) {
            counts.clear();
            for (const QString &n : args.at(i + 1).split(QLatin1Char(',')))
                counts << n.toInt();
        }
    }
    bool ok = true;
    for (int n : counts) {
        const Figure f = measure(n, seconds);
        ok = ok && f.connected;
        std::printf("%d idle pty window(s), %d s: %.3f%% of one core, %.0f read/write calls a "
                    "second%s\n",
                    n, seconds, f.percent, f.ioPerSecond, f.connected ? "" : " (NOT CONNECTED)");
        std::fflush(stdout);
    }
    return ok ? 0 : 1;
}
