// What idle windows cost: windows connected to pseudo-terminals nobody writes to, shown as on a
// desktop, at the program's default settings (the application's port watch included). Reported
// as the share of one core over the idle stretch, for one window and for ten, with the system
// calls the process made meanwhile (from /proc: reads and writes; opens are counted by strace
// when it is asked for).
//
// Options: --seconds N (30), --windows N,M (1,10), --repeats N (5), --setting "Key = value"
// (one settings line added to every window's defaults), --no-bare-clock. Each round also measures
// the program with no window, the reference, and (unless left out) a bare main window of the
// toolkit whose status label shows a clock that turns once a second, as a resting window's does:
// what a shown clock costs by itself. Medians are reported with their ranges.
#include "BenchSupport.h"
#include "core/TerminalCore.h"

#include "platform/SerialDeviceList.h"
#include "terminal/StatusTexts.h"
#include "terminal/window/WindowConnection.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>

#include <map>

namespace {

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

struct IdleCost
{
    double percent = 0;
    double ioPerSecond = 0;
    bool connected = false;
    int restingTicks = 0;
    int restingMonitors = 0;
};

IdleCost measure(int windows, int seconds)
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
    IdleCost f;
    f.connected = true;
    for (int i = 0; i < windows; ++i) {
        QStringList lines = {QStringLiteral("Port = ") + paths.at(i)};
        // A setting away from the defaults, to find what a cost comes from.
        if (const QString extra = Bench::option(QStringLiteral("setting")); !extra.isEmpty())
            lines << extra;
        winTerm *w = setup.openSettings(QStringLiteral("idle%1").arg(i), lines);
        if (!w) {
            f.connected = false;
            continue;
        }
        w->show();
        w->connection().DoConnect();
        f.connected = f.connected && w->core().link().PortOpen;
        opened << w;
    }
    Bench::idle(1000); // settle after opening
    const double cpu0 = Bench::processCpuSeconds();
    const qint64 io0 = ioCalls();
    Bench::idle(seconds * 1000);
    f.percent = (Bench::processCpuSeconds() - cpu0) / seconds * 100.0;
    f.ioPerSecond = double(ioCalls() - io0) / seconds;
    for (winTerm *w : std::as_const(opened)) {
        f.restingTicks += w->connection().tickResting() ? 1 : 0;
        f.restingMonitors += Platform::DeviceFolderWatch::isResting(w->DeviceMonitor()) ? 1 : 0;
    }
    for (winTerm *w : opened) {
        w->connection().DoDisconnect();
        Bench::AppSetup::closeWindow(w);
    }
    return f;
}

// The toolkit's own cost of a clock in a status bar: one label, a new text once a second just
// after the second turns.
IdleCost measureBareClock(int seconds)
{
    QMainWindow window;
    window.resize(800, 500);
    window.setCentralWidget(new QWidget);
    auto *label = new QLabel(&window);
    window.statusBar()->addWidget(label, 1);
    window.show();
    const QDateTime start = QDateTime::currentDateTimeUtc();
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, &window, [&] {
        label->setText(
            QStringLiteral("Connected %1, 0 / 0 bytes")
                .arg(StatusTexts::elapsed(start.secsTo(QDateTime::currentDateTimeUtc()))));
        clock.setInterval(int(1000 - QDateTime::currentMSecsSinceEpoch() % 1000) + 60);
    });
    clock.start(1000);
    Bench::idle(1000);
    IdleCost f;
    f.connected = true;
    const double cpu0 = Bench::processCpuSeconds();
    const qint64 io0 = ioCalls();
    Bench::idle(seconds * 1000);
    f.percent = (Bench::processCpuSeconds() - cpu0) / seconds * 100.0;
    f.ioPerSecond = double(ioCalls() - io0) / seconds;
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    Bench::useDefaultPlatform();
    QApplication qapp(argc, argv);
    const int seconds = int(Bench::numberOption(QStringLiteral("seconds"), 30));
    const int repeats = int(Bench::numberOption(QStringLiteral("repeats"), 5));
    QList<int> counts;
    for (const QString &n :
         Bench::option(QStringLiteral("windows"), QStringLiteral("1,10")).split(u','))
        counts << n.toInt();
    // The reference is the same program with no window, measured in turn with the others.
    counts.prepend(0);
    constexpr int bareClock = -1;
    if (!Bench::flagOption(QStringLiteral("no-bare-clock")))
        counts.prepend(bareClock);
    std::map<int, std::vector<double>> shares;
    std::map<int, std::vector<double>> calls;
    bool ok = true;
    for (int round = 0; round < repeats; ++round) {
        for (int n : counts) {
            const IdleCost f = n == bareClock ? measureBareClock(seconds) : measure(n, seconds);
            ok = ok && f.connected;
            shares[n].push_back(f.percent);
            calls[n].push_back(f.ioPerSecond);
            if (n == bareClock) {
                std::printf("round %d: bare main window with a clock, %d s: %.3f%% of one core, "
                            "%.0f read/write calls a second\n",
                            round + 1, seconds, f.percent, f.ioPerSecond);
                std::fflush(stdout);
                continue;
            }
            std::printf("round %d: %d idle pty window(s), %d s: %.3f%% of one core, %.0f "
                        "read/write calls a second, %d tick(s) and %d device watch(es) at "
                        "rest%s\n",
                        round + 1, n, seconds, f.percent, f.ioPerSecond, f.restingTicks,
                        f.restingMonitors, f.connected ? "" : " (NOT CONNECTED)");
            std::fflush(stdout);
        }
    }
    const double reference = Bench::median(shares[0]);
    std::printf("median (range) of %d: no window (reference) %s%% of one core\n", repeats,
                Bench::spread(shares[0], 3).c_str());
    if (counts.contains(bareClock))
        std::printf("median (range) of %d: bare main window with a clock %s%% of one core\n",
                    repeats, Bench::spread(shares[bareClock], 3).c_str());
    for (int n : std::as_const(counts)) {
        if (n <= 0)
            continue;
        std::printf("median (range) of %d: %d window(s) %s%% of one core, %.3f%% above the "
                    "reference, %s read/write calls a second\n",
                    repeats, n, Bench::spread(shares[n], 3).c_str(),
                    Bench::median(shares[n]) - reference, Bench::spread(calls[n], 0).c_str());
    }
    return ok ? 0 : 1;
}
