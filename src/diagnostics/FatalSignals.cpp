#include "diagnostics/FatalSignals.h"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstring>
#include <ctime>

namespace FatalSignals {

namespace {

// Everything the handler needs is prepared here at install: it may not allocate.
std::array<char, 4096> s_file{};
std::array<char, 1024> s_facts{};
std::array<char, 64 * 1024> s_alternateStack{};

void writeText(int fd, const char *text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(fd, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= size_t(written);
    }
}

// n as decimal digits with at least width places, into out (which stays terminated).
void appendNumber(char *out, long n, int width)
{
    char digits[24];
    int count = 0;
    do {
        digits[count++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0 && count < 20);
    while (count < width)
        digits[count++] = '0';
    size_t at = std::strlen(out);
    while (count > 0)
        out[at++] = digits[--count];
    out[at] = '\0';
}

// The time now as "YYYY-MM-DD HH:MM:SS UTC", computed by hand: the calendar functions of the
// C library may lock or allocate.
void utcNow(char *out)
{
    const long seconds = long(::time(nullptr));
    long days = seconds / 86400;
    const long rest = seconds % 86400;
    days += 719468;
    const long era = days / 146097;
    const long dayOfEra = days - era * 146097;
    const long yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long mp = (5 * dayOfYear + 2) / 153;
    const long day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const long month = mp < 10 ? mp + 3 : mp - 9;
    const long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    out[0] = '\0';
    appendNumber(out, year, 4);
    std::strcat(out, "-");
    appendNumber(out, month, 2);
    std::strcat(out, "-");
    appendNumber(out, day, 2);
    std::strcat(out, " ");
    appendNumber(out, rest / 3600, 2);
    std::strcat(out, ":");
    appendNumber(out, rest / 60 % 60, 2);
    std::strcat(out, ":");
    appendNumber(out, rest % 60, 2);
    std::strcat(out, " UTC");
}

const char *signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

void onFatalSignal(int signal)
{
    const int fd = ::open(s_file.data(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        char date[64];
        utcNow(date);
        writeText(fd, "Date: ");
        writeText(fd, date);
        writeText(fd, "\nException Type: ");
        writeText(fd, signalName(signal));
        writeText(fd, "\n");
        writeText(fd, s_facts.data());
        writeText(fd, "\nCall Stack:\n");
        void *frames[64];
        const int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, fd);
        writeText(fd, "\n\n");
        ::close(fd);
    }
    // The handler was reset on entry: the signal now takes its default action.
    ::raise(signal);
}

} // namespace

void install(const QByteArray &file, const QByteArray &facts)
{
    std::strncpy(s_file.data(), file.constData(), s_file.size() - 1);
    std::strncpy(s_facts.data(), facts.constData(), s_facts.size() - 1);
    // The first call loads the unwinder; done now, not inside a handler.
    void *warmUp[1];
    ::backtrace(warmUp, 1);
    stack_t alternate{};
    alternate.ss_sp = s_alternateStack.data();
    alternate.ss_size = s_alternateStack.size();
    ::sigaltstack(&alternate, nullptr);
    struct sigaction action = {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGABRT})
        ::sigaction(signal, &action, nullptr);
}

} // namespace FatalSignals
