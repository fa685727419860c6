#include "TerminalFactory.h"
#include "terminal/winTerm.h"

#include <QDir>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

TEST(winTermSmoke, OpensAndCloses)
{
    TerminalFactory factory;
    winTerm *window = factory.open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    QTest::qWait(50);
    const QString dir = qEnvironmentVariable("BRENVALE_SCREENSHOT_DIR", QDir::tempPath());
    window->grab().save(dir + "/winterm_raw.png");
    window->TerminalMode = 1;
    window->SetTerminalMode(1);
    QTest::qWait(50);
    window->grab().save(dir + "/winterm_line.png");
}
