#include "ReceiveWindowHarness.h"

#include "core/TerminalCore.h"
#include "terminal/window/winTerm.h"

#include <gtest/gtest.h>

// Numbers from a settings file reach a live window only inside their limits: four received
// bytes must not make the TAB rule pad to a column 200 million characters wide.
TEST(SettingLimitsInTheWindow, HugeTabColumnFromAFileIsHeldToItsLimit)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    w->ApplySettings(QStringLiteral("FormatTABtext = true\n"
                                    "FormatTABtextColumnWidth = 200000000\n"
                                    "RefreshInterval = 0"));
    EXPECT_EQ(w->core().settings().rules.FormatTABtextColumnWidth, 32);
    EXPECT_EQ(w->RefreshInterval(), 10);
    ASSERT_TRUE(h.feed("a\tb\n"));
    EXPECT_EQ(h.shownText(), QStringLiteral("a") + QString(31, u' ') + QStringLiteral("b\n"));
}

TEST(SettingLimitsInTheWindow, AutomationSetsAreHeldToTheSameLimits)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    EXPECT_TRUE(w->SetParameter(QStringLiteral("TABSpaces"), QStringLiteral("4000000000")));
    EXPECT_EQ(w->core().settings().transmit.TABSpaces, 32);
    EXPECT_TRUE(w->SetParameter(QStringLiteral("ConnectionTimeout"), QStringLiteral("3000000")));
    EXPECT_EQ(w->core().settings().connection.ConnectionTimeout, 3600);
}
