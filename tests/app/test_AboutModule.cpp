#include "app/App.h"
#include "windows/AboutModule.h"

#include <gtest/gtest.h>

using namespace AboutModule;

TEST(Version, RunningBuild)
{
    App app;
    EXPECT_EQ(CurrentVersion(), VersionArray({2, 4, 0, 3, 0, 1425}));
    EXPECT_EQ(ShortVersionString(), "2.4.0.3.0.1425");
    // The number is 2 x 10^15 + 4 x 10^12 + 0 x 10^9 + 3 x 10^6 + 1425; the fifth element is 0
    // here.
    EXPECT_EQ(VersionNumber(CurrentVersion()), 2004000003001425);
    EXPECT_EQ(VersionString(CurrentVersion(), false), "2.4.0 (Build 1425)");
    EXPECT_TRUE(VersionString(CurrentVersion(), true).startsWith("2.4.0 (Build 1425), "));
    app.Version.NonReleaseVersion = 1500;
    app.Version.StageCode = 1;
    EXPECT_EQ(ShortVersionString(), "2.4.0.1.0.1500"); // read afresh on every call
}

TEST(Version, ReadableFormsTable)
{
    // The fourth element picks the suffix: 0 gives Dev, 1 a, 2 b, each followed by the fifth; 3, 5
    // and -1 give none.
    const QList<QPair<VersionArray, QString>> cases = {
        {{2, 5, 0, 2, 3, 1500}, "2.5.0b3 (Build 1500)"},
        {{2, 5, 0, 0, 1, 1490}, "2.5.0 Dev1 (Build 1490)"},
        {{2, 5, 0, 1, 2, 1491}, "2.5.0a2 (Build 1491)"},
        {{2, 5, 0, 0, 0, 1}, "2.5.0 Dev0 (Build 1)"},
        {{2, 4, 0, 3, 7, 1425}, "2.4.0 (Build 1425)"},
        {{2, 4, 0, 5, 7, 1425}, "2.4.0 (Build 1425)"},
        {{2, 4, 0, -1, 7, 1425}, "2.4.0 (Build 1425)"},
        {{2, -1, 0, 3, 0, 5}, "2.-1.0 (Build 5)"},
        {{}, "Invalid Version"},
        {{2, 4, 0, 3, 0}, "Invalid Version"},
        {{2, 4, 0, 3, 0, 1, 1}, "Invalid Version"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(VersionString(c.first, false), c.second);
        if (c.first.size() != 6) {
            EXPECT_EQ(VersionString(c.first, true), "Invalid Version");
        }
    }
}

TEST(Version, OrderingNumbers)
{
    EXPECT_EQ(VersionNumber({2, 4, 0, 3, 0, 1426}), 2004000003001426);
    EXPECT_EQ(VersionNumber({2, 4, 1, 3, 0, 1430}), 2004001003001430);
    EXPECT_EQ(VersionNumber({2, 3, 9, 3, 0, 1600}), 2003009003001600);
    EXPECT_EQ(VersionNumber({}), 0);
    EXPECT_EQ(VersionNumber({1, 2, 3, 4, 5}), 0);
    // The higher minor version wins although its build number is lower.
    EXPECT_LT(VersionNumber({2, 3, 9, 3, 0, 1600}), VersionNumber({2, 4, 0, 3, 0, 1425}));
}

TEST(Version, CopyrightYears)
{
    const QString first = CopyrightString(2026);
    EXPECT_EQ(first.count('\n'), 1);
    EXPECT_TRUE(first.contains(" 2026 ")) << first.toStdString();
    EXPECT_TRUE(CopyrightString(2030).contains(" 2026 - 2030 "));
    // A year before 2026 is printed alone, not as a backward range.
    EXPECT_TRUE(CopyrightString(2020).contains(" 2020 "));
    EXPECT_FALSE(CopyrightString(2020).contains("2026"));
}
