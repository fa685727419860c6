// Paths held as text that give back the bytes they came from, UTF-8 or not.
#include "platform/LocalPath.h"

#include "ByteNames.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Case
{
    const char *what;
    QByteArray bytes;
    bool utf8;
};

// Byte sequences that are no UTF-8 sit beside ones that are, so each must keep its own bytes.
const Case cases[] = {
    {"ASCII", "/tmp/plain.BrenvaleSettings", true},
    {"two- to four-byte UTF-8", "/tmp/\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", true},
    {"0xff 0xfe", "/tmp/Lab\xff\xfe.BrenvaleSettings", false},
    {"a lone continuation byte", "/tmp/a\x80z", false},
    {"a sequence cut short", "/tmp/\xe2\x82", false},
    {"an overlong slash", "/tmp/\xc0\xaf", false},
    {"an encoded surrogate", "/tmp/\xed\xa0\x80", false},
    {"the UTF-8 of an escape's own code", "/tmp/\xed\xb3\xbf", false},
    {"past U+10FFFF", "/tmp/\xf4\x90\x80\x80", false},
    {"UTF-8 right after a stray byte", "/tmp/\xff\xf0\x9f\x98\x80\xfe", false},
};

} // namespace

TEST(LocalPath, EveryNameGivesBackItsBytesAndUtf8StaysAsQtReadsIt)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = LocalPath::fromBytes(c.bytes);
        EXPECT_EQ(LocalPath::toBytes(path), c.bytes);
        EXPECT_EQ(LocalPath::isUtf8(path), c.utf8);
        if (c.utf8) {
            EXPECT_EQ(path, QFile::decodeName(c.bytes));
        }
        // People see U+FFFD for each byte of no character, and every character as it is.
        const QString shown = LocalPath::shown(path);
        EXPECT_TRUE(LocalPath::isUtf8(shown));
        EXPECT_EQ(shown.size(), path.size());
        EXPECT_EQ(shown.count(QChar::ReplacementCharacter) > 0, !c.utf8);
        EXPECT_TRUE(shown.startsWith("/tmp/"));
    }
}

TEST(LocalPath, FilesNamedInBytesAreFoundAndRelativePathsKeepTheirFolder)
{
    const ByteNames::TempFolder dir;
    const QByteArray folder = dir.path() + "/\xff folder";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const QByteArray file = folder + '/' + ByteNames::settingsName();
    ASSERT_TRUE(ByteNames::write(file, "x"));
    EXPECT_TRUE(LocalPath::exists(LocalPath::fromBytes(file)));
    EXPECT_FALSE(LocalPath::exists(LocalPath::shown(LocalPath::fromBytes(file))));
    EXPECT_FALSE(LocalPath::exists(LocalPath::fromBytes(file) + QChar(0) + "x"));
    EXPECT_FALSE(LocalPath::exists(QString()));

    const QString before = QDir::currentPath();
    ASSERT_EQ(::chdir(folder.constData()), 0);
    const QString absolute = LocalPath::absolute(LocalPath::fromBytes(ByteNames::settingsName()));
    ASSERT_TRUE(QDir::setCurrent(before));
    EXPECT_EQ(LocalPath::toBytes(absolute), file);
}
