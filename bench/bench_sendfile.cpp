// Sending a text file through a window's send-file path, against a plain program sending the
// same file the same way, in alternating runs:
//   pty: the window writes into a pseudo-terminal whose other side `cat` copies to a file;
//        the reference is `cat FILE > PTY` into the same kind of pair with the same reader.
//   tcp: the window connects to `socat` listening on 127.0.0.1, which copies to a file; the
//        reference is `socat -u FILE TCP:...` into the same kind of listener.
// The window runs at its default transmit settings unless told otherwise. Every run checks that
// the copy is the file, byte for byte.
//
// Options: --runs N (pairs, 5), --mb N (10), --baud N (115200), --packet N (256), --tcp
#include "BenchSupport.h"
#include "core/TerminalCore.h"
#include "terminal/window/WindowTransmit.h"

#include "terminal/window/TxSender.h"
#include "terminal/window/WindowConnection.h"

#include <QApplication>
#include <QTcpServer>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include <sys/stat.h>

namespace {

// Defaults stand for options left off the command line; baud and packet are used by the window
// runs only, tcp by both kinds of run.
struct Options
{
    int runs = 5;
    qint64 bytes = 10 << 20;
    int baud = 115200;
    int packet = 256;
    bool tcp = false;
};

// Starts at 1 to skip the program name. An option with a value takes the next argument and steps
// over it, and unknown arguments are ignored. A missing or non-numeric value becomes 0.
Options parse(const QStringList &args)
{
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        const qint64 next = i + 1 < args.size() ? args.at(i + 1).toLongLong() : 0;
        if (a == QLatin1String("--tcp"))
            o.tcp = true;
        else if (a == QLatin1String("--runs"))
            o.runs = int(next), ++i;
        else if (a == QLatin1String("--mb"))
            o.bytes = next << 20, ++i;
        else if (a == QLatin1String("--baud"))
            o.baud = int(next), ++i;
        else if (a == QLatin1String("--packet"))
            o.packet = int(next), ++i;
    }
    return o;
}

using Clock = std::chrono::steady_clock;

// Notes the moment a file reaches its expected size (the reader has written everything).
class Arrival
{
public:
    // Create it after the reader has emptied or removed the old copy, because a full-sized file
    // left by the previous run would count as arrived at once. A thread of its own polls the size,
    // so the noted time does not depend on how busy the main thread is.
    Arrival(const std::string &path, qint64 size)
        : mThread([this, path, size] {
            const auto limit = Clock::now() + std::chrono::seconds(120);
            struct stat st
            {
            };
            while (!mStop && Clock::now() < limit) {
                if (::stat(path.c_str(), &st) == 0 && st.st_size >= size) {
                    // The time is stored before the atomic flag is set, so a caller that has seen
                    // done() return true reads a finished at(). Before that, at() holds no arrival
                    // time.
                    mAt = Clock::now();
                    mDone = true;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        })
    {}
    ~Arrival()
    {
        // Ends the polling loop early; without it the join could last until the 120-second limit.
        mStop = true;
        mThread.join();
    }
    bool done() const { return mDone; }
    Clock::time_point at() const { return mAt; }

private:
    std::atomic<bool> mStop{false};
    std::atomic<bool> mDone{false};
    Clock::time_point mAt;
    // Declared last because members are initialised in this order: the thread uses the flags and
    // mAt as soon as it starts.
    std::thread mThread;
};

// Arrival accepts a file that is too long; this comparison does not, so added or altered bytes
// make the run fail. A file that cannot be opened counts as different.
bool sameContent(const QString &path, const QByteArray &expected)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == expected;
}

quint16 freePort()
{
    // Listening on port 0 lets the system choose an unused port. The probe closes on return, which
    // leaves the number free for socat to bind.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Looks the port up in the kernel's table instead of connecting, since a test connection would use
// up the single one that socat accepts without its fork option.
bool listening(quint16 port)
{
    QFile tcp(QStringLiteral("/proc/net/tcp"));
    if (!tcp.open(QIODevice::ReadOnly))
        return false;
    // The table writes ports as four upper-case hex digits, so port 80 is searched for as ":0050".
    const QByteArray local =
        QByteArray(":") + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray &line : tcp.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // After simplified(), field 1 is the local address and field 3 the state, where 0A means
        // listening. The size check skips the empty piece after the last newline.
        if (f.size() > 3 && f.at(1).endsWith(local) && f.at(3) == "0A")
            return true;
    }
    return false;
}

struct Run
{
    double mbps = 0;
    double cpu = 0; // seconds of the main thread (window runs only)
    bool ok = false;
};

double seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The reader of a pty: cat from the master into out.
struct PtyReader
{
    Bench::Pty pty;
    int outFd;
    std::unique_ptr<Bench::Child> cat;
    explicit PtyReader(const QString &out)
        : outFd(
              ::open(out.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600))
        , cat(std::make_unique<Bench::Child>(std::vector<std::string>{"cat"}, pty.master, outFd))
    {}
    ~PtyReader()
    {
        // Destroys the child object while its output descriptor and the pty still exist.
        cat.reset();
        ::close(outFd);
    }
};

// The members initialise in order: port chosen, old copy deleted, then socat started with both
// settled. The constructor then waits up to 5 seconds for the listener, so that a sender does not
// connect too early.
struct TcpReader
{
    quint16 port = freePort();
    bool removed; // an old copy must not count as this run's
    std::unique_ptr<Bench::Child> socat;
    explicit TcpReader(const QString &out)
        : removed(QFile::remove(out))
        , socat(std::make_unique<Bench::Child>(
              std::vector<std::string>{
                  "socat", "-u", "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr",
                  "CREATE:" + out.toStdString()},
              -1, -1))
    {
        Bench::runUntil([this] { return listening(port); }, 5000);
    }
};

Run viaReference(const Options &o, const QString &file, const QByteArray &data, const QString &out)
{
    Run r;
    if (o.tcp) {
        TcpReader reader(out);
        // Taken once the listener has been waited for, so its start-up is not measured; the start
        // of the sending process is.
        const auto t0 = Clock::now();
        Arrival arrival(out.toStdString(), data.size());
        Bench::Child sender({"socat", "-u", "OPEN:" + file.toStdString(),
                             "TCP:127.0.0.1:" + std::to_string(reader.port)},
                            -1, -1);
        sender.wait();
        // The sender's exit does not mean the reader has written everything, so the run also waits
        // for the copy to reach full size.
        Bench::runUntil([&] { return arrival.done(); }, 60000, 1);
        r.ok = arrival.done() && sameContent(out, data);
        // Decimal megabytes per second up to the noted arrival: 10485760 bytes in 0.5 s give about
        // 21.0.
        r.mbps = data.size() / seconds(t0, arrival.at()) / 1e6;
        return r;
    }
    PtyReader reader(out);
    // O_NOCTTY keeps the pty from becoming this process's controlling terminal. The descriptor
    // stays open until the wait for the copy is over, as reads on a master fail on Linux once the
    // last slave descriptor is closed.
    const int slave = ::open(reader.pty.path.toLocal8Bit().constData(), O_WRONLY | O_NOCTTY);
    const auto t0 = Clock::now();
    Arrival arrival(out.toStdString(), data.size());
    Bench::Child cat({"cat", file.toStdString()}, -1, slave);
    cat.wait();
    Bench::runUntil([&] { return arrival.done(); }, 60000, 1);
    ::close(slave);
    r.ok = arrival.done() && sameContent(out, data);
    r.mbps = data.size() / seconds(t0, arrival.at()) / 1e6;
    return r;
}

// The readers are declared outside the branches so that they outlive the window. Early returns
// leave ok false and the rate 0, which main counts as a bad run.
Run viaWindow(const Options &o, const QString &file, const QByteArray &data, const QString &out)
{
    Bench::AppSetup setup;
    std::unique_ptr<PtyReader> ptyReader;
    std::unique_ptr<TcpReader> tcpReader;
    QString port;
    if (o.tcp) {
        tcpReader = std::make_unique<TcpReader>(out);
        port = QStringLiteral("TCP:127.0.0.1:%1").arg(tcpReader->port);
    } else {
        ptyReader = std::make_unique<PtyReader>(out);
        port = ptyReader->pty.path;
        setup.listPorts({port});
    }
    winTerm *w =
        setup.openSettings(QStringLiteral("send"), {QStringLiteral("Port = ") + port,
                                                    QStringLiteral("BaudRate = %1").arg(o.baud)});
    Run r;
    if (!w)
        return r;
    w->transmit().txSender()->settings.TXPacketSize = o.packet;
    w->connection().DoConnect();
    if (!w->core().link().PortOpen) {
        Bench::AppSetup::closeWindow(w);
        return r;
    }
    // The clock starts after the connection is open, so connecting is not part of the rate.
    const auto t0 = Clock::now();
    Arrival arrival(out.toStdString(), data.size());
    const double cpu0 = Bench::threadCpuSeconds();
    w->transmit().SendTextFile(file);
    Bench::runUntil([&] { return arrival.done(); }, 120000, 20);
    // Read before the copy is checked, so loading and comparing the file does not add to the
    // figure.
    r.cpu = Bench::threadCpuSeconds() - cpu0;
    r.ok = arrival.done() && sameContent(out, data);
    r.mbps = data.size() / seconds(t0, arrival.at()) / 1e6;
    w->connection().DoDisconnect();
    Bench::AppSetup::closeWindow(w);
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    // Comes before QApplication, whose constructor loads the Qt platform plugin.
    Bench::useDefaultPlatform();
    QApplication qapp(argc, argv);
    const Options o = parse(qapp.arguments());
    QTemporaryDir work;
    const QByteArray data = Bench::textPayload(o.bytes);
    const QString file = work.filePath(QStringLiteral("payload.txt"));
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    f.close();
    const QString out = work.filePath(QStringLiteral("copy.bin"));
    std::vector<double> ratios, window, reference, cpu;
    int bad = 0;
    for (int i = 0; i < o.runs; ++i) {
        const Run a = viaWindow(o, file, data, out);
        const Run b = viaReference(o, file, data, out);
        // Counts runs, not pairs: a pair adds 0, 1 or 2.
        bad += !a.ok + !b.ok;
        window.push_back(a.mbps);
        reference.push_back(b.mbps);
        cpu.push_back(a.cpu);
        // Each ratio compares neighbouring runs, so 8 MB/s against 10 gives 0.8. The summary takes
        // the median of these ratios, which can differ from the ratio of the two medians.
        ratios.push_back(a.mbps / b.mbps);
        std::printf("run %d: window %.1f MB/s (cpu %.2f s)%s, %s %.1f MB/s%s\n", i + 1, a.mbps,
                    a.cpu, a.ok ? "" : " COPY DIFFERS", o.tcp ? "socat" : "cat", b.mbps,
                    b.ok ? "" : " COPY DIFFERS");
        std::fflush(stdout);
    }
    std::printf("%s, %lld MB, %d baud, %d-byte packets: window %.1f MB/s, %s %.1f MB/s, "
                "median ratio %.2f, window main-thread cpu %.2f s, runs with a wrong copy %d\n",
                o.tcp ? "tcp" : "pty", o.bytes >> 20, o.baud, o.packet, Bench::median(window),
                o.tcp ? "socat" : "cat", Bench::median(reference), Bench::median(ratios),
                Bench::median(cpu), bad);
    return bad ? 1 : 0;
}
