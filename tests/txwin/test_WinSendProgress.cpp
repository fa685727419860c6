/*
 * These tests run the progress window on its own, with hooks that count cancels and resets in
 * place of a real sender. The caller only writes the Prog fields and Done; the window's timer
 * copies them to the controls and closes it, so the tests must keep events running between a write
 * and its check.
 */
#include "terminal/WinSendProgress.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Processes events for at least the given time, so the window's timers can fire while the test
// waits.
void pumpFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

class WinSendProgressTest : public ::testing::Test
{
protected:
    WinSendProgress *make()
    {
        WinSendProgress::Hooks hooks;
        hooks.cancel = [this] { ++cancels; };
        hooks.stillRunning = [this] { return running; };
        hooks.resetConnection = [this] { ++resets; };
        auto *window = new WinSendProgress(&owner, QStringLiteral("  COM*1 * "), hooks);
        window->show();
        return window;
    }

    QWidget owner;
    int cancels = 0;
    int resets = 0;
    // It stays true in all these tests, so the sender always claims to be busy when the window
    // asks.
    bool running = true;
};

TEST_F(WinSendProgressTest, TitleDropsStarsAndTheControlsStartEmpty)
{
    QPointer<WinSendProgress> window = make();
    // The stars go and the spaces around the name are trimmed: "  COM*1 * " becomes "COM1".
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Send Progress... (COM1)"));
    EXPECT_EQ(window->StaticText1()->text(), QStringLiteral("Sending"));
    // With minimum and maximum both 0, QProgressBar shows a busy indicator instead of a
    // percentage.
    EXPECT_EQ(window->ProgressBar1()->maximum(), 0);
    delete window;
}

TEST_F(WinSendProgressTest, TimerCopiesTheFieldsAndClosesWhenDone)
{
    QPointer<WinSendProgress> window = make();
    window->ProgMax = 1000;
    window->ProgVal = 333;
    window->ProgText = QStringLiteral("Sending...  33%");
    pumpFor(150);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->ProgressBar1()->maximum(), 1000);
    EXPECT_EQ(window->ProgressBar1()->value(), 333);
    EXPECT_EQ(window->StaticText1()->text(), QStringLiteral("Sending...  33%"));
    window->Done = true;
    pumpFor(150);
    // processEvents alone may leave a deleteLater pending, so deferred deletes are delivered
    // explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(WinSendProgressTest, EscapeCancelsAndAStillRunningSendIsResetOnce)
{
    QPointer<WinSendProgress> window = make();
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(window->isVisible()); // it closes only when the thread reports Done
    pumpFor(1300);
    EXPECT_EQ(resets, 1);
    // The wait covers a further second, in which a repeating timer would reset again.
    pumpFor(1100);
    EXPECT_EQ(resets, 1);
    delete window;
}

TEST_F(WinSendProgressTest, ClosingWithinTheSecondNeverResets)
{
    QPointer<WinSendProgress> window = make();
    window->btnCancel_Action();
    // Done arrives before the second is up. The running hook still answers true, so only the
    // closing keeps the reset from happening.
    window->Done = true;
    pumpFor(1300);
    EXPECT_EQ(resets, 0);
}
