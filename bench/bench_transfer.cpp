// A 4 MB YMODEM-1K transfer over a pty pair: ours to rb and sb to ours, against sb to rb over
// the same kind of pair in the same run. Times run until the receiving end has the whole file;
// every received file is compared with the sent one ("wrong" counts files that differ).
#include "connection/DataConnection.h"
#include "transfer/multiModem.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <memory>

namespace {

constexpr int FileBytes = 4 << 20;

struct Pty
{
    int master = -1;
    int slave = -1;
    QString path;
    Pty()
    {
        char name[256] = {};
        openpty(&master, &slave, name, nullptr, nullptr);
        for (int fd : {master, slave}) {
            termios t{};
            tcgetattr(fd, &t);
            cfmakeraw(&t);
            tcsetattr(fd, TCSANOW, &t);
        }
        path = QString::fromLocal8Bit(name);
    }
    ~Pty()
    {
        ::close(master);
        ::close(slave);
    }
};

// An lrzsz tool with its standard input and output on fd, in its own process group.
std::unique_ptr<QProcess> startTool(const QString &program, const QStringList &arguments,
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

void stop(QProcess &process)
{
    if (process.state() != QProcess::NotRunning) {
        ::kill(-pid_t(process.processId()), SIGKILL);
        process.waitForFinished(5000);
    }
}

// Runs the event loop as the program does, looking at done every few milliseconds.
void turnUntil(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    look.start(5);
    if (!done())
        loop.exec();
}

bool sameFile(const QString &a, const QString &b)
{
    QFile x(a), y(b);
    return x.open(QIODevice::ReadOnly) && y.open(QIODevice::ReadOnly) && x.readAll() == y.readAll();
}

struct Run
{
    double seconds = 0;
    bool same = false;
};

Run lrzszBoth(const QString &file)
{
    Pty pty;
    QTemporaryDir target;
    QElapsedTimer clock;
    clock.start();
    auto rb = startTool("rb", {"-b", "-q"}, target.path(), pty.slave);
    auto sb = startTool("sb", {"-k", "-b", "-q", file}, QDir::tempPath(), pty.master);
    turnUntil([&] { return rb->state() == QProcess::NotRunning; });
    const double seconds = clock.nsecsElapsed() / 1e9;
    stop(*sb);
    return {seconds, sameFile(file, target.filePath(QFileInfo(file).fileName()))};
}

// Our end of a fresh pty pair: the connection on the slave side, opened.
struct OurEnd
{
    Pty pty;
    QTemporaryDir target;
    DataConnection connection;
    OurEnd()
    {
        connection.setDevice(pty.path);
        connection.setBaudRate(115200);
        connection.Connect();
    }
    bool received(const QString &file) const
    {
        return sameFile(file, target.filePath(QFileInfo(file).fileName()));
    }
};

Run oursToRb(const QString &file)
{
    OurEnd end;
    QElapsedTimer clock;
    clock.start();
    auto rb = startTool("rb", {"-b", "-q"}, end.target.path(), end.pty.master);
    multiModem ours(&end.connection, ModemState::YMODEM, 16, 20);
    ours.Send({file});
    turnUntil([&] { return rb->state() == QProcess::NotRunning; });
    const double seconds = clock.nsecsElapsed() / 1e9;
    ours.Cancel = true; // the batch's last answer may not come from a tool that has left
    turnUntil([&] { return !ours.isRunning(); });
    return {seconds, end.received(file)};
}

Run sbToOurs(const QString &file)
{
    OurEnd end;
    QElapsedTimer clock;
    clock.start();
    auto sb = startTool("sb", {"-k", "-b", "-q", file}, QDir::tempPath(), end.pty.master);
    multiModem ours(&end.connection, ModemState::YMODEM, 16, 20);
    ours.Receive(end.target.path());
    turnUntil([&] { return !ours.isRunning(); });
    const double seconds = clock.nsecsElapsed() / 1e9;
    stop(*sb);
    return {seconds, end.received(file)};
}

void BM_YmodemAgainstLrzsz(benchmark::State &state)
{
    QTemporaryDir source;
    const QString file = source.filePath("four.bin");
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    QByteArray data(FileBytes, Qt::Uninitialized);
    QRandomGenerator random(42);
    for (char &c : data)
        c = char(random.bounded(256));
    out.write(data);
    out.close();
    Run reference, send, receive;
    for (auto _ : state) {
        reference = lrzszBoth(file);
        send = oursToRb(file);
        receive = sbToOurs(file);
    }
    state.counters["lrzsz_s"] = reference.seconds;
    state.counters["ours_to_rb_s"] = send.seconds;
    state.counters["sb_to_ours_s"] = receive.seconds;
    state.counters["send_ratio"] = send.seconds / reference.seconds;
    state.counters["receive_ratio"] = receive.seconds / reference.seconds;
    state.counters["wrong"] = double(!reference.same + !send.same + !receive.same);
}

} // namespace

BENCHMARK(BM_YmodemAgainstLrzsz)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
