#include "platform/RevealFile.h"

#include "PrivateSessionBus.h"
#include "UrlCatcher.h"

#include <QDBusMessage>
#include <QDesktopServices>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

TEST(RevealFile, AsksTheFileManagerToShowTheFile)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.startObject("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                "org.freedesktop.FileManager1"));
    QDBusMessage add = QDBusMessage::createMethodCall("org.freedesktop.FileManager1",
                                                      "/org/freedesktop/FileManager1",
                                                      "org.freedesktop.DBus.Mock", "AddMethod");
    add << QString("org.freedesktop.FileManager1") << QString("ShowItems") << QString("ass")
        << QString("") << QString("");
    ASSERT_EQ(bus.connection().call(add).type(), QDBusMessage::ReplyMessage);

    UrlCatcher catcher("file");
    QTemporaryDir dir;
    const QString file = dir.filePath("capture log.txt");
    Platform::revealFile(file, bus.connection());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.callCount("ShowItems") > 0; }, 10000));
    const QString line = bus.callLog();
    EXPECT_TRUE(line.contains(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)) ||
                line.contains(QUrl::fromLocalFile(file).toString()))
        << line.toStdString();
    QTest::qWait(100);
    EXPECT_TRUE(catcher.opened.isEmpty());
}

TEST(RevealFile, WithoutAFileManagerOpensTheFolder)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isUp());
    UrlCatcher catcher("file");
    QTemporaryDir dir;
    Platform::revealFile(dir.filePath("x.BrenvaleSettings"), bus.connection());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !catcher.opened.isEmpty(); }, 10000));
    EXPECT_EQ(catcher.opened.first(), QUrl::fromLocalFile(dir.path()));
}
