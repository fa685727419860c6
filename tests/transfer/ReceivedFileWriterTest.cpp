// The writer of a received file: wherever a full disk (a file-size limit here) falls against the
// space the file takes ahead, the block that does not fit is the one that fails, with the reason;
// what came before it is in the file, and a file that ends whole holds its data and nothing more.
#include "FileBytes.h"
#include "FileSizeLimit.h"

#include "transfer/ReceivedFileWriter.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

namespace {

// More than the space taken ahead at once (a megabyte), several times over.
constexpr int TotalBytes = (3 << 20) + 500;

struct LimitCase
{
    const char *name;
    qint64 limit; // the file-size limit; -1: none
    int blockSize;
};

void PrintTo(const LimitCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReceivedFileWriterLimit : public testing::TestWithParam<LimitCase>
{
};

TEST_P(ReceivedFileWriterLimit, FailsAtTheBlockThatDoesNotFit)
{
    const LimitCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("in.bin");
    const QByteArray data = FileBytes::random(TotalBytes, 3);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    int failedAt = -1;
    QString why;
    {
        std::unique_ptr<FileSizeLimit> disk;
        if (c.limit >= 0)
            disk = std::make_unique<FileSizeLimit>(rlim_t(c.limit));
        ReceivedFileWriter writer(file);
        for (int block = 0; block * c.blockSize < data.size(); ++block) {
            const QByteArray bytes = data.mid(qsizetype(block) * c.blockSize, c.blockSize);
            if (writer.write(bytes) != bytes.size()) {
                failedAt = block;
                why = writer.errorString();
                break;
            }
        }
        EXPECT_TRUE(writer.finish()) << writer.errorString().toStdString();
    }
    file.close();
    const QByteArray written = FileBytes::read(path);
    if (c.limit < 0) {
        EXPECT_EQ(failedAt, -1);
        EXPECT_EQ(written, data); // the space taken past the end is given back
        return;
    }
    EXPECT_EQ(failedAt, c.limit / c.blockSize);
    EXPECT_EQ(why, qt_error_string(EFBIG));
    // Every block before it is there whole, and nothing past the limit.
    const qsizetype before = qsizetype(failedAt) * c.blockSize;
    EXPECT_EQ(written.left(before), data.left(before));
    EXPECT_LE(written.size(), c.limit);
    EXPECT_EQ(written, data.left(written.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ReceivedFileWriterLimit,
    testing::Values(LimitCase{"NoLimit", -1, 1024}, LimitCase{"NoLimitShortBlocks", -1, 128},
                    LimitCase{"NothingFits", 0, 1024}, LimitCase{"InTheFirstBlock", 100, 1024},
                    LimitCase{"InsideTheFirstStep", (300 << 10) + 300, 1024},
                    LimitCase{"JustPastTheFirstStep", (1 << 20) + 300, 1024},
                    LimitCase{"AtTheEndOfTheSecondStep", 2 << 20, 1024},
                    LimitCase{"ShortBlocksPastTwoSteps", (2 << 20) + 1000, 128}),
    [](const testing::TestParamInfo<LimitCase> &info) { return std::string(info.param.name); });

// A file put in its place on commit gets its data alone, the space taken ahead given back first.
TEST(ReceivedFileWriter, ASavedFileIsItsDataAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("saved.bin");
    const QByteArray data = FileBytes::random((1 << 20) + 1029, 5);
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    ReceivedFileWriter writer(file);
    for (qsizetype at = 0; at < data.size(); at += 1024)
        ASSERT_EQ(writer.write(data.mid(at, 1024)), qMin<qsizetype>(1024, data.size() - at));
    ASSERT_TRUE(writer.finish());
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(FileBytes::read(path), data);
}

} // namespace
