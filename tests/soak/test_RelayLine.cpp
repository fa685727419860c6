// The soak's line: tools move files through it whole when it is clean; one seed spoils the same
// bytes every time, another seed others; it is no faster than its speed.
#include "FileBytes.h"
#include "LineTool.h"
#include "RelayLine.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

namespace {

using Spawn::Clock;

// What arrives at end b once the line has been quiet for a while.
QByteArray throughTheLine(RelayLine &line, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(line.b()).constData(), O_RDWR | O_NOCTTY);
    const int in = ::open(QFile::encodeName(line.a()).constData(), O_RDWR | O_NOCTTY);
    [[maybe_unused]] const ssize_t n = ::write(in, bytes.constData(), size_t(bytes.size()));
    QByteArray out;
    char buffer[4096];
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 500) > 0) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        out.append(buffer, got);
    }
    ::close(fd);
    ::close(in);
    return out;
}

TEST(RelayLine, OneSeedSpoilsTheSameBytesEveryTime)
{
    const QByteArray bytes = FileBytes::random(4000, 5);
    RelayLine first(RelayLine::Ends::Ptys, {0, 3e-3, 42});
    RelayLine again(RelayLine::Ends::Ptys, {0, 3e-3, 42});
    RelayLine other(RelayLine::Ends::Ptys, {0, 3e-3, 43});
    const QByteArray spoilt = throughTheLine(first, bytes);
    EXPECT_NE(spoilt, bytes);
    EXPECT_EQ(throughTheLine(again, bytes), spoilt);
    EXPECT_NE(throughTheLine(other, bytes), spoilt);
    EXPECT_GT(first.spoilt(), 0);
}

// Seconds from writing bytes at end a until all of them have arrived at end b; -1 if they do not.
double arrivalSeconds(RelayLine &line, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(line.b()).constData(), O_RDWR | O_NOCTTY);
    const int in = ::open(QFile::encodeName(line.a()).constData(), O_RDWR | O_NOCTTY);
    const Clock::time_point start = Clock::now();
    [[maybe_unused]] const ssize_t n = ::write(in, bytes.constData(), size_t(bytes.size()));
    qsizetype arrived = 0;
    char buffer[4096];
    pollfd p{fd, POLLIN, 0};
    while (arrived < bytes.size() && ::poll(&p, 1, 5000) > 0) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        arrived += got;
    }
    const double seconds = Spawn::secondsSince(start);
    ::close(fd);
    ::close(in);
    return arrived == bytes.size() ? seconds : -1;
}

TEST(RelayLine, CarriesNoFasterThanItsSpeed)
{
    struct Case
    {
        const char *what;
        int baud;
        int bytes;
    };
    // A long run, a short burst onto a line idle until then, and a slow line: every byte
    // arrives, taking its character's time from the moment it reached the line; none crosses at
    // once.
    const Case cases[] = {{"a long run", 230400, 2304},
                          {"a burst onto an idle line", 115200, 11},
                          {"a slow line, whose character outlasts a wake-up", 9600, 96}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RelayLine line(RelayLine::Ends::Ptys, {c.baud});
        const double seconds = arrivalSeconds(line, QByteArray(c.bytes, 'x'));
        ASSERT_GE(seconds, 0);
        EXPECT_GE(seconds, c.bytes * 10.0 / c.baud);
    }
}

// A watch that looks at every byte and holds none leaves the line at its speed (a margin for a
// busy machine: a line that waits for a wake-up per byte takes over four seconds).
TEST(RelayLine, AWatchThatHoldsNothingLeavesTheLineAtItsSpeed)
{
    struct Looker : RelayWatch
    {
        int beforeByte(bool, char) override { return 0; }
        void passed(bool, char, bool) override {}
    } looker;
    RelayLine line(RelayLine::Ends::Ptys, {230400});
    line.setWatch(&looker);
    const double seconds = arrivalSeconds(line, QByteArray(4096, 'x'));
    line.setWatch(nullptr);
    ASSERT_GE(seconds, 0);
    EXPECT_LT(seconds, 2.0);
}

// sb to rb through the line, over ptys and through the serial server.
TEST(RelayLine, ToolsMoveAFileWholeThroughAQuietLine)
{
    for (const RelayLine::Ends ends : {RelayLine::Ends::Ptys, RelayLine::Ends::Tcp}) {
        SCOPED_TRACE(ends == RelayLine::Ends::Tcp ? "tcp" : "ptys");
        QTemporaryDir dir;
        const QByteArray bytes = FileBytes::random(20000, 6);
        const QString out = dir.filePath("out");
        QDir().mkpath(out);
        FileBytes::write(dir.filePath("f.bin"), bytes);
        RelayLine line(ends, {230400, 0, 0, false});
        const bool tcp = ends == RelayLine::Ends::Tcp;
        const auto sb =
            Soak::toolOnLine(line, false, tcp, {"sb", "-k", "f.bin"}, dir.path(), QString());
        const auto rb = Soak::toolOnLine(line, true, tcp, {"rb"}, out, dir.filePath("rb.err"));
        ASSERT_TRUE(rb->waitForExit(30000)) << FileBytes::read(dir.filePath("rb.err")).constData();
        EXPECT_EQ(rb->exitCode(), 0) << FileBytes::read(dir.filePath("rb.err")).constData();
        EXPECT_EQ(FileBytes::read(out + "/f.bin"), bytes);
    }
}

} // namespace
