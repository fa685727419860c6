/*
 * Feeds damaged and oversized texts to the settings reader, the session store and the recent-files
 * list, and checks that each survives them. One table of named byte strings from cases() drives
 * the first three tests; the last uses a file one byte over the size limit. Settings go from file
 * to text to map and back to text, while the session and recent-files loads must open no window
 * and yield no item.
 */
#include "core/SettingsMap.h"
#include "core/SettingsReader.h"
#include "core/SettingsWriter.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsText.h"
#include "stores/RecentFiles.h"
#include "stores/SessionStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Hostile settings, session and recent-files texts: each loads what it can, never crashes,
// hangs or fills memory.
namespace {

// The fixed seed repeats the same bytes on each run, so a failing case can be reproduced.
// bounded(256) excludes its upper end and gives 0 to 255.
QByteArray garbage(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, '\0');
    for (char &b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

QByteArray validText()
{
    SettingsMap map;
    map.setDefaultPortName("ttyUSB0");
    SettingsReader::apply(QString(), map);
    // The truncated mid-value case searches for 19200 and keeps three of its characters, so that
    // text ends in 192. Another rate here would break the search.
    map.setSettingValue(SettingId::BaudRate, qint64(19200));
    map.appendSettingEntry(SettingId::TxMacro, "ATZ\tReset");
    return SettingsWriter::compose(map, false, false).toUtf8();
}

struct FuzzCase
{
    const char *name;
    QByteArray bytes;
};

// Cases holding the exact text DataBits = 7 are also picked up by
// KnownLinesAfterHostileOnesStillApply, so end a new case with that line to have it checked there
// too.
QList<FuzzCase> cases()
{
    const QByteArray valid = validText();
    return {
        {"truncated mid-line", valid.left(valid.size() / 2)},
        {"truncated mid-value", valid.left(valid.indexOf("19200") + 3)},
        {"binary garbage", garbage(64 * 1024, 1)},
        {"garbage with NULs and equals", QByteArray(5000, '\0') + "=\0=\r\n=" + garbage(999, 2)},
        {"10 MB line", QByteArray(10 * 1024 * 1024, 'A')},
        {"10 MB value", "ChartTitle = " + QByteArray(10 * 1024 * 1024, 'x') + "\nBaudRate = 300"},
        {"10 MB of TABs in a list", "ForwardTerminals = " + QByteArray(10 * 1024 * 1024, '\t')},
        {"10 MB hex value", "TerminationString = " + QByteArray(10 * 1024 * 1024, 'F')},
        {"10,000-character value", "ChartTitle = " + QByteArray(10000, 'v') + "\nDataBits = 7"},
        {"10,000-character key", QByteArray(10000, 'k') + " = 1\nDataBits = 7"},
        {"RXBufferSize 2^31", "RXBufferSize = 2147483648\nDataBits = 7"},
        {"huge numbers", "TXPacketSize = 1e308\nTextFontColor = &hFFFFFFFFFFFFFFFFFFFF\n"
                         "WindowPosition = 99999999999,-99999999999,1e300,-1e300\n"
                         "BaudRate = 1e400"},
        {"huge trace index", "ChartTraceProperties = 2147483647:Label=x\n"
                             "ChartTraceProperties = 99999999999999999999999:Label=y"},
        {"many macro lines", QByteArray("TxMacro = m\n").repeated(200000)},
        {"only line ends", QByteArray("\r\n\r\r\n\n").repeated(100000)},
    };
}

} // namespace

TEST(SettingsFuzz, SettingsTextNeverCrashesOrHangs)
{
    QTemporaryDir dir;
    for (const FuzzCase &c : cases()) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("fuzz.BrenvaleSettings");
        QFile file(path);
        // The cases share one path, so Truncate must drop the tail a longer earlier case left
        // behind.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();

        QElapsedTimer timer;
        timer.start();
        const SettingsFile::Result read = SettingsFile::read(path);
        ASSERT_TRUE(read.ok());
        SettingsMap map;
        // Empty text loads the defaults first, so keys that the damaged text lacks still have a
        // value to write.
        SettingsReader::apply(QString(), map);
        SettingsReader::apply(read.text, map);
        const QString text = SettingsWriter::compose(map, false, false);
        // Whatever was read writes back as lines of known keys only.
        EXPECT_GE(text.count(u'\n'), 140);
        EXPECT_LT(timer.elapsed(), 60000); // generous: only a hang fails it
    }
}

TEST(SettingsFuzz, KnownLinesAfterHostileOnesStillApply)
{
    for (const FuzzCase &c : cases()) {
        if (!c.bytes.contains("DataBits = 7"))
            continue;
        SCOPED_TRACE(c.name);
        SettingsMap map;
        SettingsReader::apply(QString::fromUtf8(c.bytes), map);
        // The map holds 2 for a DataBits text of 7, so the expected number is not the one in the
        // file.
        EXPECT_EQ(map.settingValue(SettingId::DataBits).toLongLong(), 2);
    }
    SettingsMap lists;
    // 1 << 20 tabs separate 1,048,577 empty entries, far above the 65,536 allowed.
    SettingsReader::apply("ForwardTerminals = " + QString(1 << 20, u'\t'), lists);
    EXPECT_LE(lists.settingValue(SettingId::ForwardTerminals).toStringList().size(), 65536);
}

TEST(SettingsFuzz, SessionAndRecentFilesNeverCrashOrHang)
{
    QTemporaryDir dir;
    for (const FuzzCase &c : cases()) {
        SCOPED_TRACE(c.name);
        for (const QString &name : {QStringLiteral("s.BrenvaleSession"), RecentFiles::fileName}) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Cuts the 10 MB cases to their first 1 MiB. The QFile is destroyed at the end of this
            // pass, which flushes and closes it before the stores read it.
            file.write(c.bytes.left(1024 * 1024));
        }
        SessionStore store(dir.path());
        int opened = 0;
        // The opener counts its calls and reports success, so an entry that got through would show
        // in opened.
        store.setWindowOpener([&](const SessionStore::Entry &) { return ++opened > 0; });
        // Refused, or read with every line failing: no window either way.
        store.LoadSession(dir.filePath("s.BrenvaleSession"));
        EXPECT_EQ(opened, 0);
        RecentFiles recent(dir.path());
        recent.Load();
        EXPECT_FALSE(recent.HasItems());
    }
}

TEST(SettingsFuzz, OversizedFilesAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.BrenvaleSettings");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(SettingsFile::maxFileSize + 1)); // sparse: no disk used
    file.close();
    EXPECT_EQ(SettingsFile::read(path).status, SettingsFile::Status::TooLarge);
}
