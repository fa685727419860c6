// Devices that print a line and hang up a few milliseconds later (a program behind a pty that
// prints and exits), into a window, against a plain poll/read loop on the same kind of pty, in
// alternating runs. A pty's hang-up throws away what its reader has not read yet, so a line
// survives only if it is read within the pause: the figure is how many lines of each run reached
// the window's view and capture, and the loop. Each round takes a new pty; the window connects to
// it and idles a moment first, as an established connection does; the device (a thread that owns
// the pty's master side) then writes its line, waits the pause and closes.
//
// With --hangups N the figure is memory instead: one window goes through N rounds of connect,
// line and hang-up, and the memory the process holds (what the allocator has handed out, and what
// is resident) is reported after the first 100 rounds and after all of them.
//
// Options: --rounds N (100), --runs N (2), --pauses 0,2,5,50 (ms), --hangups N
#include "BenchSupport.h"

#include "connection/DataConnection.h"
#include "receive/CircularStringBuffer.h"
#include "terminal/window/WindowCapture.h"
#include "terminal/window/WindowConnection.h"

#include <QApplication>

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <poll.h>
#include <thread>

namespace {

QByteArray lineOf(int round)
{
    return "last words of round " + QByteArray::number(round) + "\n";
}

// Writes the line into the pty, waits the pause and hangs up.
void printAndHangUp(Bench::Pty &pty, const QByteArray &line, int pauseMs)
{
    [[maybe_unused]] const ssize_t n = ::write(pty.master, line.constData(), size_t(line.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    ::close(pty.master);
    ::close(pty.slave);
    pty.master = pty.slave = -1;
}

struct Kept
{
    int view = 0;
    int capture = 0;
};

// One round: the window connects to a new pty, idles a moment, and the device prints and hangs
// up; false when the window could not connect.
bool hangUpRound(Bench::AppSetup &setup, winTerm *w, int round, int pauseMs)
{
    Bench::Pty pty;
    setup.listPorts({pty.path});
    w->core().settings().connection.PortName = pty.path;
    w->connection().DoConnect();
    if (!w->core().link().PortOpen)
        return false;
    Bench::idle(50);
    std::thread device([&] { printAndHangUp(pty, lineOf(round), pauseMs); });
    Bench::runUntil([&] { return !w->core().link().PortOpen; }, 5000);
    device.join();
    return true;
}

Kept viaWindow(int rounds, int pauseMs)
{
    Bench::AppSetup setup;
    QTemporaryDir dir;
    const QString capture = dir.filePath(QStringLiteral("capture.txt"));
    winTerm *w =
        setup.openSettings(QStringLiteral("hangup"), {QStringLiteral("AutoReconnect = False")});
    if (!w || !w->capture().StartCapture(capture, false))
        return {};
    w->show();
    for (int round = 0; round < rounds; ++round)
        hangUpRound(setup, w, round, pauseMs);
    Kept kept;
    const QByteArray shown = w->core().RXBuffer() ? w->core().RXBuffer()->Data() : QByteArray();
    w->capture().StopCapture();
    QFile file(capture);
    const QByteArray captured = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    for (int round = 0; round < rounds; ++round) {
        kept.view += shown.contains(lineOf(round)) ? 1 : 0;
        kept.capture += captured.contains(lineOf(round)) ? 1 : 0;
    }
    Bench::AppSetup::closeWindow(w);
    return kept;
}

// The same device against a thread that polls the pty and reads what comes until its end.
int viaPlainLoop(int rounds, int pauseMs)
{
    int kept = 0;
    for (int round = 0; round < rounds; ++round) {
        Bench::Pty pty;
        const int fd = ::open(pty.path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        std::atomic<bool> got{false};
        std::thread reader([&] {
            char buffer[256];
            for (;;) {
                pollfd p{fd, POLLIN, 0};
                ::poll(&p, 1, 1000);
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0)
                    got = true;
                else if (n == 0 || errno != EAGAIN)
                    break;
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        printAndHangUp(pty, lineOf(round), pauseMs);
        reader.join();
        ::close(fd);
        kept += got ? 1 : 0;
    }
    return kept;
}

struct Held
{
    double allocatedMB = 0;
    double residentMB = 0;
};

Held heldNow()
{
    // Freed memory the allocator keeps for later is not held.
    malloc_trim(0);
    return {double(mallinfo2().uordblks) / (1 << 20), double(Bench::residentBytes()) / (1 << 20)};
}

// What the process holds after the first 100 hang-ups and after all of them.
void measureMemory(int hangups)
{
    Bench::AppSetup setup;
    winTerm *w =
        setup.openSettings(QStringLiteral("hangup"), {QStringLiteral("AutoReconnect = False")});
    if (!w)
        return;
    w->show();
    const int early = qMin(100, hangups);
    Held first;
    int failed = 0;
    for (int round = 0; round < hangups; ++round) {
        failed += hangUpRound(setup, w, round, 5) ? 0 : 1;
        if (round + 1 == early)
            first = heldNow();
    }
    const Held last = heldNow();
    std::printf(
        "memory after %d hang-ups: %.2f MB allocated, %.2f MB resident; after %d: %.2f MB "
        "allocated, %.2f MB resident (%.0f bytes allocated per hang-up since; %d rounds "
        "did not connect)\n",
        early, first.allocatedMB, first.residentMB, hangups, last.allocatedMB, last.residentMB,
        hangups > early ? (last.allocatedMB - first.allocatedMB) * (1 << 20) / (hangups - early)
                        : 0.0,
        failed);
    std::fflush(stdout);
    Bench::AppSetup::closeWindow(w);
}

} // namespace

int main(int argc, char **argv)
{
    Bench::useDefaultPlatform();
    QApplication qapp(argc, argv);
    if (const int hangups = int(Bench::numberOption(QStringLiteral("hangups"), 0)); hangups > 0) {
        measureMemory(hangups);
        return 0;
    }
    const int rounds = int(Bench::numberOption(QStringLiteral("rounds"), 100));
    const int runs = int(Bench::numberOption(QStringLiteral("runs"), 2));
    const QStringList pauses =
        Bench::option(QStringLiteral("pauses"), QStringLiteral("0,2,5,50")).split(u',');
    for (const QString &pause : pauses) {
        for (int run = 1; run <= runs; ++run) {
            const Kept window = viaWindow(rounds, pause.toInt());
            const int loop = viaPlainLoop(rounds, pause.toInt());
            std::printf("hang-up %s ms after the line, run %d: window kept %d of %d in its view, "
                        "%d in its capture; plain loop kept %d\n",
                        qPrintable(pause), run, window.view, rounds, window.capture, loop);
            std::fflush(stdout);
        }
    }
    return 0;
}
