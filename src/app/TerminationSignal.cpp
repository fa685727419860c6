#include "app/TerminationSignal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int handled[] = {SIGTERM, SIGHUP, SIGINT};

// Made once and never closed: a handler may still run after the last reader has gone, and a
// closed descriptor's number could by then belong to a file.
int wakeFds[2] = {-1, -1};

void onTerminate(int)
{
    // Only async-signal-safe work here. The write never waits: when the pair is full, a wake-up
    // is pending already, and one is all a quit needs.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFds[0], &byte, 1);
    errno = saved;
}

bool openWakePair()
{
    if (wakeFds[0] >= 0)
        return true;
    return ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, wakeFds) == 0;
}

} // namespace

TerminationSignal::TerminationSignal(QObject *parent)
    : QObject(parent)
{
    if (!openWakePair())
        return;
    mNotifier = new QSocketNotifier(wakeFds[1], QSocketNotifier::Read, this);
    connect(mNotifier, &QSocketNotifier::activated, this, &TerminationSignal::drain);
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : handled) {
        struct sigaction previous = {};
        // Whoever started the program ignored it on purpose (nohup, a shell's background job).
        if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

// The handlers stay: from here on a signal only writes into the pair, which nobody reads.
TerminationSignal::~TerminationSignal()
{
    delete mNotifier;
}

// Everything pending is taken at once: a storm of signals is one quit, and the pair never fills
// behind a reader that takes a byte a pass. A read that leaves the buffer short has emptied it.
void TerminationSignal::drain()
{
    char bytes[4096];
    ssize_t got = 0;
    do
        got = ::read(wakeFds[1], bytes, sizeof bytes);
    while (got == ssize_t(sizeof bytes));
    emit received();
}
