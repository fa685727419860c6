/*
 * Follows stored macro entries, each a macro and an optional label parted by a TAB, into the
 * places that use them. The menu model turns them into captions, shortcuts and enabled states, and
 * the manager rows turn them into table rows and back. The cursor tests then step through a parsed
 * program, pass by pass, as a run would.
 */
#include "PrintQt.h"
#include "menus/MenuShortcut.h"
#include "transmit/MacroCursor.h"
#include "transmit/MacroManagerRows.h"
#include "transmit/MacroMenuModel.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using Kind = MacroMenuItem::Kind;

QStringList numberedMacros(int count)
{
    // The entries are "m0", TAB, "Label 0" and so on, so the position of a macro can be read from
    // its name.
    QStringList macros;
    for (int i = 0; i < count; ++i)
        macros.append(QStringLiteral("m%1\tLabel %1").arg(i));
    return macros;
}

TEST(MacroMenuModelTest, NoMacrosGivesThePlaceholderOnly)
{
    // The port counts as open and a macro as running here, yet no abort item appears: an empty
    // list gives the placeholder whatever the other arguments are.
    const QList<MacroMenuItem> items = MacroMenuModel::build({}, true, true, true, true, false);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].kind, Kind::Placeholder);
    EXPECT_EQ(items[0].caption, "No Macros defined");
    EXPECT_FALSE(items[0].enabled);
}

TEST(MacroMenuModelTest, EnablingFollowsPortAndRunningMacro)
{
    // The first entry has a label and shows it; the second has none and shows the macro itself.
    // The escape in the first stays as written, since the menu expands nothing.
    const QStringList macros{"AT\\r\tReset", "PING"};
    const QList<MacroMenuItem> closed =
        MacroMenuModel::build(macros, false, false, true, true, false);
    ASSERT_EQ(closed.size(), 2);
    EXPECT_FALSE(closed[0].enabled || closed[1].enabled);
    EXPECT_EQ(closed[0].caption, "Reset");
    EXPECT_EQ(closed[0].macro, "AT\\r");
    EXPECT_EQ(closed[1].caption, "PING");

    const QList<MacroMenuItem> running =
        MacroMenuModel::build(macros, true, true, true, true, false);
    // The abort item comes first, so the macros move up one place in the list while their
    // shortcuts still count from the first macro.
    ASSERT_EQ(running.size(), 3);
    EXPECT_EQ(running[0].kind, Kind::Abort);
    EXPECT_EQ(running[0].caption, "Abort current macro");
    EXPECT_TRUE(running[0].enabled);
    EXPECT_FALSE(running[1].enabled || running[2].enabled);
    EXPECT_EQ(running[1].shortcut, "F1"); // the abort item takes no shortcut

    // Macros can be chosen just in this state: port open and no macro running.
    const QList<MacroMenuItem> open = MacroMenuModel::build(macros, true, false, true, true, false);
    EXPECT_TRUE(open[0].enabled && open[1].enabled);
}

TEST(MacroMenuModelTest, ShortcutsByPosition)
{
    // Function keys go in blocks of twelve: 47 is 3 * 12 + 11, the F12 of the fourth block. Digits
    // go in blocks of ten: 25 is 2 * 10 + 5, the 5 of the third block. From 48 or 40 on there is
    // no key left. The disabled flag empties the digit shortcuts, while index 24 keeps SHIFT-F1 in
    // spite of it.
    const struct
    {
        int index;
        bool fkeys;
        bool disabled;
        QString text;
    } cases[] = {
        {0, true, false, "F1"},
        {11, true, false, "F12"},
        {12, true, false, "ALT-F1"},
        {24, true, true, "SHIFT-F1"},
        {47, true, false, "ALT-SHIFT-F12"},
        {48, true, false, ""},
        {0, false, false, "CMD-0"},
        {9, false, false, "CMD-9"},
        {10, false, false, "CMD-ALT-0"},
        {25, false, false, "CMD-CTRL-5"},
        {39, false, false, "CMD-ALT-SHIFT-9"},
        {40, false, false, ""},
        {3, false, true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(MacroMenuModel::shortcutText(c.index, c.fkeys, c.disabled), c.text);
    }
    // Macros past the last key stay in the menu, just without a shortcut.
    const QList<MacroMenuItem> fifty =
        MacroMenuModel::build(numberedMacros(50), true, false, true, true, false);
    EXPECT_EQ(fifty[47].shortcut, "ALT-SHIFT-F12");
    EXPECT_TRUE(fifty[48].shortcut.isEmpty() && fifty[49].shortcut.isEmpty());
    // The third flag after the list switches the shortcuts off altogether.
    const QList<MacroMenuItem> none =
        MacroMenuModel::build(numberedMacros(3), true, false, false, true, false);
    EXPECT_TRUE(none[0].shortcut.isEmpty());
}

// Each macro has a key of its own: the written shortcuts map as every menu shortcut does
// (Cmd is Ctrl+Shift, Cmd+Option is Ctrl+Alt, Cmd+Control is Ctrl+Shift+Meta, Cmd+Shift+Option is
// Ctrl+Shift+Alt+Meta), so plain Ctrl+key stays free for the device.
TEST(MacroMenuModelTest, EveryMacroGetsItsOwnKeysAndPlainCtrlStaysWithTheDevice)
{
    const struct
    {
        int index;
        bool fkeys;
        QKeySequence keys;
    } cases[] = {
        {3, false, QKeySequence("Ctrl+Shift+3")},
        {10, false, QKeySequence("Ctrl+Alt+0")},
        {25, false, QKeySequence("Ctrl+Shift+Meta+5")},
        {30, false, QKeySequence("Ctrl+Shift+Alt+Meta+0")},
        {6, true, QKeySequence(Qt::Key_F7)},
        {13, true, QKeySequence("Alt+F2")},
        {37, true, QKeySequence("Alt+Shift+F2")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(
            MenuShortcut::toKeySequence(MacroMenuModel::shortcutText(c.index, c.fkeys, false)),
            c.keys)
            << c.index;
    }
    // Goes through every position that has a key, in both schemes. Each scheme has its own set,
    // because the two are not in use together.
    for (bool fkeys : {false, true}) {
        QSet<QKeySequence> seen;
        for (int i = 0; i < (fkeys ? 48 : 40); ++i) {
            const QKeySequence keys =
                MenuShortcut::toKeySequence(MacroMenuModel::shortcutText(i, fkeys, false));
            EXPECT_FALSE(keys.isEmpty()) << i;
            EXPECT_FALSE(seen.contains(keys)) << i << " " << keys.toString().toStdString();
            // Fails for Ctrl with no other modifier, the combination that has to reach the device.
            EXPECT_FALSE(keys[0].keyboardModifiers() == Qt::ControlModifier) << i;
            seen.insert(keys);
        }
    }
}

TEST(MacroMenuModelTest, LongLabelsAreShortenedInTheMiddle)
{
    // Forty characters are the longest caption left whole. The label below has 41 and becomes its
    // first 20, three dots and its last 20, which makes 43.
    const QString forty(40, 'x');
    EXPECT_EQ(MacroMenuModel::caption(forty), forty);
    const QString label = QString(20, 'a') + "M" + QString(20, 'z');
    EXPECT_EQ(MacroMenuModel::caption(label), QString(20, 'a') + "..." + QString(20, 'z'));
    // An unlabelled long macro shows the shortened text but runs the whole text.
    const QString macro = QString(30, 'q') + "<delay 1>" + QString(30, 'r');
    const QList<MacroMenuItem> items =
        MacroMenuModel::build({macro}, true, false, true, true, false);
    EXPECT_EQ(items[0].caption.size(), 43);
    EXPECT_EQ(items[0].macro, macro);
}

TEST(MacroManagerRowsTest, OpeningShowsMacroAndLabel)
{
    // Entries that are empty are dropped, and so is anything after a second TAB. A missing label
    // stays empty here, whereas the menu would show the macro in its place.
    const QList<MacroRow> rows =
        MacroManagerRows::fromEntries({"", "A\tB\tC", "X\t", "plain", "\tOnlyLabel"});
    const QList<MacroRow> expected{{"A", "B"}, {"X", ""}, {"plain", ""}, {"", "OnlyLabel"}};
    EXPECT_EQ(rows, expected);
}

TEST(MacroManagerRowsTest, OkRewritesTheList)
{
    // A row without a label is written without a TAB, and a row with both cells empty is left out.
    // A row with just a label is kept and begins with the TAB.
    const QList<MacroRow> rows{{"A", "B"}, {"M", ""}, {"", "X"}, {"", ""}, {"<delay 1>", "Wait"}};
    const QStringList expected{"A\tB", "M", "\tX", "<delay 1>\tWait"};
    EXPECT_EQ(MacroManagerRows::toEntries(rows), expected);
    EXPECT_TRUE(MacroManagerRows::toEntries({}).isEmpty());
    // Round trip drops the third part of an entry with two TABs.
    EXPECT_EQ(MacroManagerRows::toEntries(MacroManagerRows::fromEntries({"A\tB\tC"})),
              QStringList{"A\tB"});
}

TEST(MacroManagerRowsTest, SelectionAfterDelete)
{
    // The selection goes to the lowest deleted row, or to the last one left if that is smaller:
    // without rows 4 and 5 of six, four remain and min(4, 3) is 3. Rows out of range do not count,
    // and -1 means no selection.
    EXPECT_EQ(MacroManagerRows::selectionAfterDelete(6, {1, 3}), 1);
    EXPECT_EQ(MacroManagerRows::selectionAfterDelete(6, {4, 5}), 3);
    EXPECT_EQ(MacroManagerRows::selectionAfterDelete(1, {0}), -1);
    EXPECT_EQ(MacroManagerRows::selectionAfterDelete(3, {}), -1);
    EXPECT_EQ(MacroManagerRows::selectionAfterDelete(3, {7, -1}), -1);
}

// Collects the events up to and including Finished. The limit is needed because a program that
// repeats endlessly never gives that event.
QList<MacroCursor::Event> walk(const MacroProgram &program, int limit)
{
    MacroCursor cursor(program);
    QList<MacroCursor::Event> events;
    for (int i = 0; i < limit; ++i) {
        events.append(cursor.advance());
        if (events.last() == MacroCursor::Event::Finished)
            break;
    }
    return events;
}

TEST(MacroCursorTest, RunsThePiecesRepeatCountTimes)
{
    using E = MacroCursor::Event;
    const MacroProgram twice = MacroProgram::fromText("<repeat 2>a<delay 0.5>");
    const QList<E> expected{E::Step, E::Step,    E::PassEnd, E::Step,
                            E::Step, E::PassEnd, E::Finished};
    // Two passes of two steps, each closed by a PassEnd, and one Finished after the last: seven
    // events, well below the limit.
    EXPECT_EQ(walk(twice, 20), expected);

    MacroCursor cursor(twice);
    // The current step may be read after a Step event, so the test stops if another event comes.
    ASSERT_EQ(cursor.advance(), E::Step);
    EXPECT_EQ(cursor.step(), MacroStep::send("a"));
    ASSERT_EQ(cursor.advance(), E::Step);
    EXPECT_EQ(cursor.step().kind, MacroStep::Kind::Wait);

    // An empty macro finishes after one empty pass.
    EXPECT_EQ(walk(MacroProgram::fromText(""), 5), (QList<E>{E::PassEnd, E::Finished}));
    // A repeat count of 0 never finishes, even with nothing to send; it yields at pass ends.
    const QList<E> endless = walk(MacroProgram::fromText("<repeat>"), 100);
    // All 100 events were used up, so the walk ended at its limit.
    EXPECT_EQ(endless.size(), 100);
    EXPECT_FALSE(endless.contains(E::Finished));
}

} // namespace
