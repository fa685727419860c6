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

TEST(RelayLine, CarriesNoFasterThanItsSpeed)
{
    // 2,304 bytes at 23,040 a second take a tenth of a second at least.
    RelayLine line(RelayLine::Ends::Ptys, {230400});
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(throughTheLine(line, QByteArray(2304, 'x')).size(), 2304);
    EXPECT_GE(Spawn::secondsSince(start), 0.1);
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
