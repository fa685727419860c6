/*
 * Checks where the program keeps its data: a private folder under the config home, which falls
 * back to ~/.config when XDG_CONFIG_HOME is unset.
 */
#include "platform/Folders.h"

#include "TempConfigHome.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(Folders, ApplicationFolderIsCreatedPrivateUnderTheConfigHome)
{
    TempConfigHome home;
    const QString folder = Platform::applicationDataFolder();
    EXPECT_EQ(folder, home.appFolder());
    ASSERT_TRUE(QFileInfo(folder).isDir());
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    // The mask drops the file type that st_mode also carries; 0700 leaves group and others no
    // access.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A second call finds the folder in place.
    EXPECT_EQ(Platform::applicationDataFolder(), folder);
    EXPECT_EQ(Platform::legacyPreferencesPath(), home.path() + "/Brenvale_Prefs.plist");
}

TEST(Folders, ConfigHomeFallsBackToDotConfig)
{
    TempConfigHome home;
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(Platform::configHome(), QDir::homePath() + "/.config");
}
