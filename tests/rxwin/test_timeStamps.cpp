/*
 * Checks the time stamps put before displayed lines, with the clock and the locale fixed so that
 * stamps can be compared as exact text. Stamps are part of what goes into the ring buffer, so the
 * tests read them there, for fed data as well as local echo. The clock and the default locale are
 * process-wide, so the fixture resets them after each test.
 */
#include "ReceiveWindowHarness.h"

#include "app/App.h"
#include "core/TerminalCore.h"
#include "receive/CircularStringBuffer.h"
#include "terminal/window/ReceiveState.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/WindowReceive.h"
#include "terminal/window/winTerm.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Tuesday 5 March 2024, 07:08:09.010, in a US English locale.
class DisplayTimeStamps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        App::setClock(
            [] { return QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 10), QTimeZone::utc()); });
        w = h.window();
        w->core().settings().stamps.RXDataTimeStamp = true;
        w->core().settings().stamps.RXDataTimeStampSeparator = " | ";
    }
    void TearDown() override
    {
        App::setClock(nullptr);
        QLocale::setDefault(QLocale::system());
        h.factory().app().Pref_DateTimeFormat = 0;
    }

    ReceiveWindowHarness h;
    winTerm *w = nullptr;
};

TEST_F(DisplayTimeStamps, FollowTheDateTimePreference)
{
    struct Case
    {
        int type;
        int kind;
        const char *shown;
    };
    // Type picks the parts: 0 date and time, 1 time only, 2 time with milliseconds. Kind 2 writes
    // them in the locale's style, as in "3/5/24 7:08:09 AM".
    const Case cases[] = {
        {0, 0, "2024-03-05 07:08:09 | x\n"}, {1, 0, "07:08:09 | x\n"},
        {1, 2, "7:08:09 AM | x\n"},          {0, 2, "3/5/24 7:08:09 AM | x\n"},
        {2, 1, "07:08:09.010 | x\n"},
    };
    for (const Case &c : cases) {
        // Without clearing, the earlier cases' lines would still be in the buffer and the exact
        // comparison would fail.
        w->dataViews().DoClear();
        w->core().settings().stamps.RXDataTimeStampFormat = c.type;
        h.factory().app().Pref_DateTimeFormat = c.kind;
        ASSERT_TRUE(h.feed("x\n"));
        EXPECT_EQ(w->core().RXBuffer()->Data(), QByteArray(c.shown)) << c.type << "," << c.kind;
    }
}

// The local echo is stamped with the window's switch, separator and clock as they are when the
// echo happens, even before anything was received.
TEST_F(DisplayTimeStamps, LocalEchoUsesTheSettingsOfThisMoment)
{
    w->receive().DoLocalEcho("typed\n");
    EXPECT_EQ(w->core().RXBuffer()->Data(), QByteArray("2024-03-05 07:08:09 | typed\n"));
    w->core().settings().stamps.RXDataTimeStampSeparator = " # ";
    w->core().settings().stamps.RXDataTimeStampFormat = 2;
    w->receive().DoLocalEcho("more\n");
    // Switching stamps off affects only later lines; the two stored ones keep theirs, each with
    // its own separator.
    w->core().settings().stamps.RXDataTimeStamp = false;
    w->receive().DoLocalEcho("plain\n");
    EXPECT_EQ(w->core().RXBuffer()->Data(),
              QByteArray("2024-03-05 07:08:09 | typed\n07:08:09.010 # more\nplain\n"));
}

// A peer that never sends the termination string: what is held stays within the buffer size
// and goes on to the view as one stamped line.
TEST_F(DisplayTimeStamps, UnterminatedDataIsHeldOnlyUpToTheBufferSize)
{
    w->core().settings().receive.RXBufferSize = 200;
    w->core().RXBuffer()->SetSize(200);
    // The termination string is given as hex: 23 is "#", which the last feed ends with.
    w->ApplySettings(QStringLiteral("RXDataTimeStampWaitForTerminationString = true\n"
                                    "RXDataTimeStampTerminationString = 23"));
    w->core().settings().stamps.RXDataTimeStamp = true;
    const RxTimeStamper &stamper = w->receive().receiveState().stamper;
    for (char c : {'a', 'b', 'c'})
        ASSERT_TRUE(h.feed(QByteArray(64, c)));
    EXPECT_EQ(stamper.RXDataRemainder.size(), 192);
    EXPECT_TRUE(w->core().RXBuffer()->Data().isEmpty());
    // 192 held bytes plus 64 make 256, over the limit of 200, so all of it is released with a line
    // end added.
    ASSERT_TRUE(h.feed(QByteArray(64, 'd')));
    EXPECT_TRUE(stamper.RXDataRemainder.isEmpty());
    // Only the end is compared: stamp, data and line end come to 279 bytes, more than the 200 the
    // ring buffer holds.
    EXPECT_TRUE(w->core().RXBuffer()->Data().endsWith(QByteArray(64, 'd') + "\n"));
    ASSERT_TRUE(h.feed("end#"));
    EXPECT_TRUE(w->core().RXBuffer()->Data().endsWith("2024-03-05 07:08:09 | end\n"));
}

} // namespace
