/*
 * Checks two pieces of logic that need no window: cutting a chunk at a start or stop text, and
 * building the names of capture files. The trigger takes the chunk, whether a capture is running
 * and the settings, and returns the bytes to keep with the action to take. For names, dateTime()
 * makes the text of the moment, which automatic() or proposed() puts into a file name without
 * characters that would lead out of the folder.
 */
#include "capture/AutoCaptureName.h"
#include "capture/CaptureTrigger.h"

#include <gtest/gtest.h>

namespace {

using Action = CaptureTrigger::Action;

// The order is start switch, start text, stop switch, stop text. An empty text can be passed while
// its switch stays on.
CaptureTrigger::Settings both(const QByteArray &start = "<GO>", const QByteArray &stop = "<END>")
{
    return {true, start, true, stop};
}

TEST(CaptureTriggers, CutsByPositionAndState)
{
    const struct
    {
        const char *name;
        QByteArray chunk;
        bool enabled;
        CaptureTrigger::Settings settings;
        // The bytes left after the cut. With no action the whole chunk comes back, even when no
        // capture is running, so the action and the state decide whether it is written, not the
        // data alone.
        QByteArray data;
        Action action;
    } cases[] = {
        {"start at the start", "<GO>abc", false, both(), "abc", Action::Start},
        {"start in the middle", "xx<GO>abc", false, both(), "abc", Action::Start},
        {"start at the end", "xx<GO>", false, both(), "", Action::Start},
        {"stop at the start", "<END>abc", true, both(), "", Action::Stop},
        {"stop in the middle", "ab<END>c", true, both(), "ab", Action::Stop},
        {"stop at the end", "abc<END>", true, both(), "abc", Action::Stop},
        {"only the first occurrence", "a<END>b<END>c", true, both(), "a", Action::Stop},
        {"start text ignored while capturing", "<GO>abc", true, both(), "<GO>abc", Action::None},
        {"stop text ignored while not capturing", "a<END>b", false, both(), "a<END>b",
         Action::None},
        {"never both in one chunk", "<END><GO>x", false, both(), "x", Action::Start},
        {"case counts", "<go>abc", false, both(), "<go>abc", Action::None},
        {"switched off",
         "<GO>abc",
         false,
         {false, "<GO>", false, "<END>"},
         "<GO>abc",
         Action::None},
        {"an empty text matches nothing", "abc", false, both(""), "abc", Action::None},
        {"an empty stop text matches nothing", "abc", true, both("<GO>", ""), "abc", Action::None},
    };
    for (const auto &c : cases) {
        // The running state selects which text is looked for. With no capture running,
        // "<END><GO>x" is searched for the start text alone, so "x" remains and the stop text
        // before it has no effect.
        const CaptureTrigger::Cut cut = CaptureTrigger::apply(c.chunk, c.enabled, c.settings);
        EXPECT_EQ(cut.data, c.data) << c.name;
        EXPECT_EQ(cut.action, c.action) << c.name;
    }
}

TEST(CaptureTriggers, ATextSplitBetweenChunksIsNotFound)
{
    // The two chunks together would contain "<GO>", but apply() gets one chunk at a time and keeps
    // nothing for the next call.
    EXPECT_EQ(CaptureTrigger::apply("xx<G", false, both()).action, Action::None);
    EXPECT_EQ(CaptureTrigger::apply("O>yy", false, both()).action, Action::None);
}

TEST(AutoCaptureNames, FromTheSettingsAndTheMoment)
{
    // Date and time come from the first argument, and the last three digits of the second are
    // added as milliseconds: 5123 gives 123.
    const QString when =
        AutoCaptureName::dateTime(QDateTime(QDate(2026, 12, 12), QTime(11, 13, 25)), 5123);
    EXPECT_EQ(when, "2026-12-12 11-13-25-123");
    // The moment goes before the last dot, so "a.b.csv" becomes "a.b", a blank, the moment and
    // ".csv". A name without a dot gets ".txt" only when the moment is added; with appending,
    // "log" stays as it is. Slashes become underscores, and so do the dots of a name that is just
    // "." or "..".
    const struct
    {
        const char *autoName;
        bool append;
        bool defaults;
        const char *settingsFile;
        const char *expected;
    } cases[] = {
        {"log.csv", false, false, "Meter.BrenvaleSettings", "log 2026-12-12 11-13-25-123.csv"},
        {"log.csv", true, false, "Meter.BrenvaleSettings", "log.csv"},
        {"", false, false, "Meter.BrenvaleSettings",
         "Brenvale Capture (Meter.BrenvaleSettings) 2026-12-12 11-13-25-123.txt"},
        {"", true, false, "Meter.BrenvaleSettings",
         "Brenvale Capture (Meter.BrenvaleSettings).txt"},
        {"", false, true, "Meter.BrenvaleSettings",
         "Brenvale Capture (Default) 2026-12-12 11-13-25-123.txt"},
        {"", false, false, "", "Brenvale Capture (Default) 2026-12-12 11-13-25-123.txt"},
        {"log", false, false, "", "log 2026-12-12 11-13-25-123.txt"},
        {"log", true, false, "", "log"},
        {"log.", false, false, "", "log 2026-12-12 11-13-25-123."},
        {".csv", false, false, "", " 2026-12-12 11-13-25-123.csv"},
        {"a.b.csv", false, false, "", "a.b 2026-12-12 11-13-25-123.csv"},
        // A name never leaves the capture folder.
        {"../../etc/passwd", true, false, "", ".._.._etc_passwd"},
        {"sub/dir.txt", false, false, "", "sub_dir 2026-12-12 11-13-25-123.txt"},
        {"..", true, false, "", "__"},
        {".", true, false, "", "_"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            AutoCaptureName::automatic(c.autoName, c.append, c.defaults, c.settingsFile, when),
            c.expected)
            << c.autoName << " " << c.append;
}

TEST(AutoCaptureNames, ProposedNameOfTheSaveDialog)
{
    EXPECT_EQ(AutoCaptureName::proposed(" Untitled_1 *", "2026-12-12 11-13-25-007"),
              "Brenvale Capture (Untitled_1) 2026-12-12 11-13-25-007.txt");
    // A title made only of asterisks and blanks leaves nothing, and the brackets stay empty.
    EXPECT_EQ(AutoCaptureName::proposed("** *", "2026-12-12 11-13-25-007"),
              "Brenvale Capture () 2026-12-12 11-13-25-007.txt");
}

} // namespace
