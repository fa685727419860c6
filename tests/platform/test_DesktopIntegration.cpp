/*
 * Tests the keep-awake object and the keyboard modifier query. A caffeineDrip is idle or active,
 * start and stop move it between the two, and its token names the running activity, with 0 for
 * none; its flags are combined into one options word. The modifier override outlasts the call that
 * sets it, so it has to be removed again.
 */
#include "platform/KeyboardState.h"
#include "platform/caffeineDrip.h"

#include <gtest/gtest.h>

using Platform::caffeineDrip;

TEST(KeepAwake, StartsOneActivityAndStopsIt)
{
    caffeineDrip drip;
    EXPECT_FALSE(drip.active());
    drip.stop(); // idle: nothing to end
    EXPECT_FALSE(drip.active());
    drip.start();
    ASSERT_TRUE(drip.active());
    const quint64 first = drip.token();
    drip.start();
    EXPECT_EQ(drip.token(), first) << "a second start must not begin another activity";
    drip.stop();
    EXPECT_FALSE(drip.active());
    EXPECT_EQ(drip.token(), 0u);
    drip.start();
    EXPECT_TRUE(drip.active());
    // The old token was kept to show that starting again after a stop begins a new activity.
    EXPECT_NE(drip.token(), first);
}

TEST(KeepAwake, OptionsWordFollowsTheFlags)
{
    struct Case
    {
        const char *name;
        bool background, idleSystemSleep, idleDisplaySleep, sudden, automatic, latency;
        quint64 word;
    };
    // Forbidding idle system sleep adds 0x100000 to the default word: 0xEFFFFF becomes 0xFFFFFF.
    // In the last row 0x8000 and 0x4000 already lie within 0xFFFFFF, so the whole word is
    // 0x1FF00FFFFFF.
    const Case cases[] = {
        {"defaults", false, true, true, true, true, false, 0xEFFFFF},
        {"no idle sleep", false, false, true, true, true, false, 0xFFFFFF},
        {"background wins over sleep flag", true, false, true, true, true, false, 0xFF},
        {"latency critical", false, true, true, true, true, true, 0xFF00EFFFFF},
        {"every restriction", false, false, false, false, false, true,
         0xFFFFFF | 0xFF00000000 | 0x8000 | 0x10000000000 | 0x4000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        caffeineDrip drip;
        drip.isBackgroundTask = c.background;
        drip.allowIdleSystemSleep = c.idleSystemSleep;
        drip.allowIdleDisplaySleep = c.idleDisplaySleep;
        drip.allowSuddenTermination = c.sudden;
        drip.allowAutomaticTermination = c.automatic;
        drip.latencyCritical = c.latency;
        EXPECT_EQ(drip.options(), c.word);
    }
}

TEST(KeyboardState, TestsCanPretendShiftIsHeld)
{
    Platform::overrideKeyboardModifiers(Qt::ShiftModifier);
    EXPECT_EQ(Platform::queryKeyboardModifiers(), Qt::ShiftModifier);
    Platform::overrideKeyboardModifiers(std::nullopt);
    // The offscreen test platform has no keys held.
    EXPECT_FALSE(Platform::queryKeyboardModifiers().testFlag(Qt::ShiftModifier));
}
