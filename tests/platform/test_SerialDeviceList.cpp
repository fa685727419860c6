/*
 * Checks when the device count comes from memory and when the folder is enumerated again. The
 * fixture installs an enumerator that lists a temporary folder and counts its own runs, and it
 * dates the folder by hand so that a change looks as old as a test needs. An old, unchanged folder
 * costs no new run, a changed one costs one, and a fresh change is looked at on each call until it
 * has aged.
 */
#include "platform/SerialDeviceList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

namespace {

// A device folder whose enumerations are counted: every file in it is one device.
class WatchedFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.path();
        Platform::SerialDeviceList::setEnumerator(
            [this, folder] {
                ++enumerations;
                Platform::SerialDeviceList::Enumeration found;
                for (const QString &name : QDir(folder).entryList(QDir::Files)) {
                    Platform::SerialDeviceInfo device;
                    device.name = name;
                    found.devices.append(device);
                }
                return found;
            },
            folder);
    }
    // The enumerator captured this fixture, so it has to go before the fixture is destroyed.
    void TearDown() override { Platform::SerialDeviceList::setEnumerator({}); }

    // Adds a device and dates the folder's change the given seconds back.
    void plug(const QString &name, int secondsAgo)
    {
        QFile file(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        // Creating the file sets the folder's time to now, so the date must be changed after it.
        dateChange(secondsAgo);
    }
    void dateChange(int secondsAgo)
    {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        now.tv_sec -= secondsAgo;
        const timespec times[2] = {now, now};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(dir.path()).constData(), times, 0), 0);
    }

    QTemporaryDir dir;
    int enumerations = 0;
};

TEST_F(WatchedFolder, AnUnchangedFolderIsNotEnumeratedAgain)
{
    plug("ttyUSB0", 60);
    EXPECT_EQ(Platform::SerialDeviceList::count(), 1);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Platform::SerialDeviceList::count(), 1);
    EXPECT_EQ(enumerations, 1);
}

TEST_F(WatchedFolder, ANewDeviceIsCountedAtTheFirstLookAfterIt)
{
    plug("ttyUSB0", 60);
    EXPECT_EQ(Platform::SerialDeviceList::count(), 1);
    plug("ttyACM0", 30);
    EXPECT_EQ(Platform::SerialDeviceList::count(), 2);
    EXPECT_EQ(Platform::SerialDeviceList::count(), 2);
    EXPECT_EQ(enumerations, 2);
    ASSERT_TRUE(QFile::remove(QDir(dir.path()).filePath("ttyUSB0")));
    // The dates run 60, 30 and 20 seconds back, so each change gives the folder a time unlike the
    // one before.
    dateChange(20);
    EXPECT_EQ(Platform::SerialDeviceList::count(), 1);
    EXPECT_EQ(enumerations, 3);
}

TEST_F(WatchedFolder, AFreshChangeIsLookedAtAgainUntilItHasSettled)
{
    // A device still being set up may be missing from an enumeration taken at once.
    plug("ttyUSB0", 0);
    EXPECT_EQ(Platform::SerialDeviceList::count(), 1);
    EXPECT_EQ(Platform::SerialDeviceList::count(), 1);
    EXPECT_EQ(enumerations, 2);
    // Ten seconds back counts as settled: the first call enumerates once more, from 2 to 3, and
    // the second reuses that result.
    dateChange(10);
    Platform::SerialDeviceList::count();
    Platform::SerialDeviceList::count();
    EXPECT_EQ(enumerations, 3);
}

} // namespace
