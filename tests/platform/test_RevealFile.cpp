/*
 * Checks the two ways a file is shown to the user: a ShowItems call to a file manager on the
 * session bus, or opening its folder when there is none. Each test brings up a private bus and
 * passes its connection in, so the desktop's own file manager is not asked. The effects may come
 * after revealFile() returns, so the tests wait for the bus log or the opener's record before they
 * compare.
 */
#include "platform/RevealFile.h"

#include "ByteNames.h"
#include "FakeOpener.h"
#include "PrivateSessionBus.h"

#include "platform/LocalPath.h"

#include <QDBusMessage>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// A file manager on the bus that takes ShowItems.
bool startFileManager(PrivateSessionBus &bus)
{
    if (!bus.startObject("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1"))
        return false;
    QDBusMessage add = QDBusMessage::createMethodCall("org.freedesktop.FileManager1",
                                                      "/org/freedesktop/FileManager1",
                                                      "org.freedesktop.DBus.Mock", "AddMethod");
    // The signature "ass" is an array of strings, the addresses, followed by one string, the
    // startup id.
    add << QString("org.freedesktop.FileManager1") << QString("ShowItems") << QString("ass")
        << QString("") << QString("");
    // call() blocks until the mock replies, so the method is in place once this returns true.
    return bus.connection().call(add).type() == QDBusMessage::ReplyMessage;
}

} // namespace

TEST(RevealFile, AsksTheFileManagerToShowTheFile)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(startFileManager(bus));

    FakeOpener opener(0);
    QTemporaryDir dir;
    const QString file = dir.filePath("capture log.txt");
    Platform::revealFile(file, bus.connection());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.callCount("ShowItems") > 0; }, 10000));
    const QString line = bus.callLog();
    // Either spelling is accepted; the space in the name makes them differ, "capture%20log.txt"
    // against "capture log.txt".
    EXPECT_TRUE(line.contains(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)) ||
                line.contains(QUrl::fromLocalFile(file).toString()))
        << line.toStdString();
    // A call that must not happen cannot be waited for, so a short pause gives a late one time to
    // show.
    QTest::qWait(100);
    EXPECT_TRUE(opener.opened().isEmpty());
}

// Without a file manager the folder goes to the desktop's opener; one that opens nothing is told
// to the caller.
TEST(RevealFile, WithoutAFileManagerOpensTheFolder)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isUp());
    QTemporaryDir dir;
    const QString address = QUrl::fromLocalFile(dir.path()).toString(QUrl::FullyEncoded);
    // An opener with status 0 must cause no failure call, one with status 4 exactly one.
    for (int status : {0, 4}) {
        SCOPED_TRACE(status);
        FakeOpener opener(status);
        int failures = 0;
        Platform::revealFile(dir.filePath("x.BrenvaleSettings"), bus.connection(),
                             [&failures] { ++failures; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return opener.opened().size() == 1; }, 10000));
        EXPECT_EQ(opener.opened().first(), address);
        // Read before the opener has ended, a count of 0 would prove nothing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return opener.allEnded(); }, 10000));
        if (status != 0) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return failures == 1; }, 10000));
        }
        EXPECT_EQ(failures, status == 0 ? 0 : 1);
    }
}

// A name that is no UTF-8 goes to the file manager as its bytes, percent-encoded.
TEST(RevealFile, AFileWhoseNameIsNoUtf8GoesAsItsBytes)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(startFileManager(bus));
    const ByteNames::TempFolder dir;
    const QByteArray name = dir.path() + '/' + ByteNames::settingsName();
    Platform::revealFile(LocalPath::fromBytes(name), bus.connection());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.callCount("ShowItems") > 0; }, 10000));
    // '/' is left out of the encoding so the separators survive, while a byte such as 0xff becomes
    // %FF.
    const QString address = "file://" + name.toPercentEncoding("/");
    EXPECT_TRUE(bus.callLog().contains(address)) << bus.callLog().toStdString();
}
