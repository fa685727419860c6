/*
 * Checks which keys and pastes the decimal and hexadecimal entry fields accept. Tables first call
 * the filter functions directly with a text, a selection and a key, so each rule is tested without
 * a window or events. Other tests then send key, mouse and paste events to real fields, which
 * shows that the limits, the window's key handler and the clipboard check are wired to those
 * rules. The paste tests overwrite the application's clipboard, so each one sets the content it
 * needs before pasting.
 */
#include "Gesture.h"
#include "controls/FieldKeyFilter.h"
#include "controls/HexField.h"
#include "controls/KeyText.h"
#include "controls/NumberField.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

using FieldKeyFilter::HexRules;
using FieldKeyFilter::NumberRules;

namespace {

const QString kBackspace(KeyText::Backspace);
const QString kDelete(KeyText::Delete);

// One key press against a field: the text and selection as they stand before the key takes effect,
// and whether the filter must refuse it. A selLength of 0 means a bare cursor at selStart.
struct KeyCase
{
    const char *name;
    QString text;
    int selStart;
    int selLength;
    QString key;
    bool refused;
};

void setClipboardText(const QString &text)
{
    QApplication::clipboard()->setText(text);
}

} // namespace

// The character rules look at the text before the edit, not at its result. With "-5" fully
// selected, "1" is refused although it would replace the minus, because the insertion point still
// lies before it; a new "-" is refused because the text already holds one. Editing and navigation
// keys pass, while the up and down arrows do not.
TEST(NumberField, CharacterRules)
{
    const NumberRules plain;
    NumberRules decimals;
    decimals.allowDecimals = true;
    const struct
    {
        // A reference, so the two rule sets above have to outlive the table.
        const NumberRules &rules;
        KeyCase c;
    } cases[] = {
        {plain, {"digit before minus", "-5", 0, 0, "1", true}},
        {plain, {"digit after minus", "-5", 1, 0, "1", false}},
        {plain, {"digit over selected minus", "-5", 0, 2, "1", true}},
        {plain, {"minus at start", "5", 0, 0, "-", false}},
        {plain, {"minus not at start", "5", 1, 0, "-", true}},
        {plain, {"second minus even selected", "-5", 0, 2, "-", true}},
        {plain, {"point without decimals", "5", 1, 0, ".", true}},
        {decimals, {"first point", "5", 1, 0, ".", false}},
        {decimals, {"second point", "1.5", 3, 0, ".", true}},
        {plain, {"letter", "", 0, 0, "a", true}},
        {plain, {"plus", "", 0, 0, "+", true}},
        {plain, {"comma", "1", 1, 0, ",", true}},
        {plain, {"up arrow", "1", 1, 0, QString(KeyText::Up), true}},
        {plain, {"down arrow", "1", 1, 0, QString(KeyText::Down), true}},
        {plain, {"key without text", "1", 1, 0, "", true}},
        {plain, {"several characters", "", 0, 0, "12", true}},
        {plain, {"backspace", "1", 1, 0, kBackspace, false}},
        {plain, {"delete", "1", 0, 0, kDelete, false}},
        {plain, {"home", "1", 1, 0, QString(KeyText::Home), false}},
        {plain, {"end", "1", 0, 0, QString(KeyText::End), false}},
        {plain, {"left", "1", 1, 0, QString(KeyText::Left), false}},
        {plain, {"right", "1", 0, 0, QString(KeyText::Right), false}},
        {plain, {"tab", "1", 0, 0, QString(KeyText::Tab), false}},
        {plain, {"return", "x", 0, 0, QString(KeyText::Return), false}},
        {plain, {"enter", "x", 0, 0, QString(KeyText::Enter), false}},
        {plain, {"escape", "x", 0, 0, QString(KeyText::Escape), false}},
    };
    for (const auto &entry : cases) {
        const KeyCase &c = entry.c;
        // A failed expectation does not stop the loop, so the remaining rows are still checked;
        // the streamed name tells which row failed.
        EXPECT_EQ(
            FieldKeyFilter::refusesNumberKey(entry.rules, c.key, c.text, c.selStart, c.selLength),
            c.refused)
            << c.name;
    }
}

// With a range set, the filter judges the text the key would produce. For 10 to 100, "5" in an
// empty field gives 5 and is refused, while "0" after "5" gives 50 and passes. Deletions count
// too: Delete at the start of "15" leaves 5, below 10, and emptying a field reads as 0. A lone
// minus also reads as 0, yet it passes only when the minimum is negative. Keys that edit nothing
// skip the check, even when the present text is out of range.
TEST(NumberField, RangeRules)
{
    // Changes only the range members, so decimals stay at their default in every row.
    auto range = [](double min, double max) {
        NumberRules r;
        r.limitRange = true;
        r.minVal = min;
        r.maxVal = max;
        return r;
    };
    const struct
    {
        NumberRules rules;
        KeyCase c;
    } cases[] = {
        {range(10, 100), {"first digit below minimum", "", 0, 0, "5", true}},
        {range(10, 100), {"second digit into range", "5", 1, 0, "0", false}},
        {range(10, 100), {"replacing selection below minimum", "50", 0, 2, "7", true}},
        {range(10, 100), {"above maximum", "10", 2, 0, "1", true}},
        {range(1, 9), {"backspace emptying counts as zero", "5", 1, 0, kBackspace, true}},
        {range(10, 20), {"delete before a digit", "15", 0, 0, kDelete, true}},
        {range(10, 20), {"delete at the end removes nothing", "15", 2, 0, kDelete, false}},
        {range(0, 20), {"backspace at the start removes nothing", "15", 0, 0, kBackspace, false}},
        {range(-10, 100), {"minus when minimum is negative", "", 0, 0, "-", false}},
        {range(0, 100), {"minus when minimum is zero", "", 0, 0, "-", true}},
        {range(-10, 100), {"minus making it too low", "50", 0, 0, "-", true}},
        {range(0, 0), {"only zero fits", "", 0, 0, "0", false}},
        {range(0, 0), {"one does not fit", "", 0, 0, "1", true}},
        {range(0, 0), {"minus with zero limits", "", 0, 0, "-", true}},
        {range(10, 100), {"arrows skip the range", "5", 1, 0, QString(KeyText::Left), false}},
        {range(10, 100), {"return passes", "5", 1, 0, QString(KeyText::Return), false}},
    };
    for (const auto &entry : cases) {
        const KeyCase &c = entry.c;
        EXPECT_EQ(
            FieldKeyFilter::refusesNumberKey(entry.rules, c.key, c.text, c.selStart, c.selLength),
            c.refused)
            << c.name;
    }
}

// The longest usable number at the start of the text counts, and anything after it is dropped:
// "7abc" gives 7, and "1e" gives 1 because the exponent has no digits. Text that starts with no
// number gives 0 rather than an error, so an empty field and a real zero look the same to the
// caller. Surrounding spaces are ignored.
TEST(NumberField, LeadingNumber)
{
    const struct
    {
        const char *text;
        double value;
    } cases[] = {{"", 0},    {"-", 0},     {"12", 12},    {"-3.5", -3.5}, {"7abc", 7},
                 {"abc", 0}, {" 42 ", 42}, {"1e3", 1000}, {".5", 0.5},    {"1.", 1},
                 {"1e", 1},  {".", 0},     {"--1", 0},    {"+4", 4}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(FieldKeyFilter::leadingNumber(QString::fromLatin1(c.text)), c.value)
            << c.text;
}

// Follows the text key by key. "-" passes because the minimum is negative, "5" makes -5, and "x"
// and "7" are refused. After Backspace the lone "-" has the value 0, and of the two nines only the
// first fits, since -9 is not below -10.
TEST(NumberField, TypingThroughTheWidget)
{
    NumberField field;
    field.LimitRange = true;
    field.MinVal = -10;
    field.MaxVal = 100;
    QStringList seen;
    // Returning true from the handler refuses the key; false leaves the decision to the field's
    // own rules.
    field.setKeyDownHandler([&](const QString &key) {
        seen.append(key);
        return key == QLatin1String("7"); // the window refuses sevens
    });
    showAndWait(&field);
    QTest::keyClicks(&field, "-5x7");
    EXPECT_EQ(field.text(), QStringLiteral("-5"));
    EXPECT_EQ(seen, (QStringList{"-", "5", "x", "7"})); // raised for refused keys too
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), QStringLiteral("-"));
    EXPECT_DOUBLE_EQ(field.Value(), 0);
    QTest::keyClicks(&field, "99");
    EXPECT_EQ(field.text(), QStringLiteral("-9")); // -99 is below the minimum
    EXPECT_FALSE(field.IsDecimalSet());
}

// A true result from EditPaste_Action means the field has dealt with the paste and nothing is
// inserted; false lets the normal paste run.
TEST(NumberField, PasteTakesOnlyNumbers)
{
    NumberField field;
    field.LimitRange = true;
    field.MinVal = 0;
    field.MaxVal = 50;
    field.setText(QStringLiteral("34"));
    field.setCursorPosition(1);
    setClipboardText(QStringLiteral("12"));
    // Asking does not insert anything itself: the text below holds "12" once, put in by the
    // shortcut at cursor position 1 between "3" and "4".
    EXPECT_FALSE(field.EditPaste_Action());
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field.text(), QStringLiteral("3124")); // a paste ignores the range
    setClipboardText(QStringLiteral("abc"));
    EXPECT_TRUE(field.EditPaste_Action());
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field.text(), QStringLiteral("3124"));
    // The clipboard takes ownership of the new object, so the test must not delete it.
    QApplication::clipboard()->setMimeData(new QMimeData);
    EXPECT_FALSE(field.EditPaste_Action()); // no text: the framework's paste goes on
}

// Return, Enter and Escape are refused here, although the number field lets them through. The cap
// counts digits and not spaces: "12 34" already holds four, so with a cap of 4 another digit is
// refused but a space passes. As with the range, the result of the edit is what counts. With a cap
// of 2, Backspace on "ABCD" is refused because three digits remain, while deleting the whole
// selection leaves none and passes.
TEST(HexField, KeyRules)
{
    const HexRules plain;
    // The first member switches the cap on, so a maximum of 0 means no digits at all rather than
    // no limit.
    auto limit = [](qint64 max) { return HexRules{true, max}; };
    const struct
    {
        HexRules rules;
        KeyCase c;
    } cases[] = {
        {plain, {"minus", "", 0, 0, "-", true}},
        {plain, {"g", "", 0, 0, "g", true}},
        {plain, {"x", "0", 1, 0, "x", true}},
        {plain, {"comma", "", 0, 0, ",", true}},
        {plain, {"return", "", 0, 0, QString(KeyText::Return), true}},
        {plain, {"enter", "", 0, 0, QString(KeyText::Enter), true}},
        {plain, {"escape", "", 0, 0, QString(KeyText::Escape), true}},
        {plain, {"up", "", 0, 0, QString(KeyText::Up), true}},
        {plain, {"0", "FFFFFFFF", 3, 0, "0", false}},
        {plain, {"9", "", 0, 0, "9", false}},
        {plain, {"a", "", 0, 0, "a", false}},
        {plain, {"f", "", 0, 0, "f", false}},
        {plain, {"A", "", 0, 0, "A", false}},
        {plain, {"F", "", 0, 0, "F", false}},
        {plain, {"space", "0D", 2, 0, " ", false}},
        {limit(4), {"digit beyond the cap", "12 34", 5, 0, "5", true}},
        {limit(4), {"space at the cap", "12 34", 5, 0, " ", false}},
        {limit(4), {"digit over a selected digit", "12 34", 0, 1, "9", false}},
        {limit(0), {"no digit at all", "", 0, 0, "1", true}},
        {limit(0), {"space without digits", "", 0, 0, " ", false}},
        {limit(0), {"left without digits", " ", 1, 0, QString(KeyText::Left), false}},
        {limit(2), {"backspace still too long", "ABCD", 4, 0, kBackspace, true}},
        {limit(2), {"backspace over everything", "ABCD", 0, 4, kBackspace, false}},
        {limit(2), {"delete still too long", "ABCD", 0, 0, kDelete, true}},
        {limit(2), {"arrows skip the count", "ABCD", 4, 0, QString(KeyText::Left), false}},
    };
    for (const auto &entry : cases) {
        const KeyCase &c = entry.c;
        EXPECT_EQ(
            FieldKeyFilter::refusesHexKey(entry.rules, c.key, c.text, c.selStart, c.selLength),
            c.refused)
            << c.name;
    }
}

// Of the nine keys typed, "-" and "g" are refused as characters, and the last "1" because it would
// be a fifth digit. The second space still goes in, which is why the expected text ends with one.
// The handler counts all nine.
TEST(HexField, TypingAndPaste)
{
    HexField field;
    field.LimitDigits = true;
    field.MaxDigits = 4;
    int keys = 0;
    field.setKeyDownHandler([&](const QString &) {
        ++keys;
        return false;
    });
    showAndWait(&field);
    QTest::keyClicks(&field, "0d 0a-g 1");
    EXPECT_EQ(field.text(), QStringLiteral("0d 0a "));
    EXPECT_EQ(keys, 9);

    // Pastes are judged by their characters alone: eight digits go in despite the cap of 4. A
    // plain space may separate digits, but a tab, a line break, a comma or an "x" makes the field
    // refuse the whole text instead of filtering it.
    const struct
    {
        const char *clip;
        bool refused;
    } pastes[] = {{"0D 0a", false}, {"0x0D", true}, {"0D,0A", true},
                  {"0D\t0A", true}, {"0D\n", true}, {"12345678", false}};
    for (const auto &p : pastes) {
        // Without this, text left by an accepted row would remain in the field for the next
        // comparison.
        field.clear();
        setClipboardText(QString::fromLatin1(p.clip));
        EXPECT_EQ(field.EditPaste_Action(), p.refused) << p.clip;
        QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(field.text(), p.refused ? QString() : QString::fromLatin1(p.clip)) << p.clip;
    }
}

// Covers both ways into a field, by Tab focus and by mouse click. A click normally just sets the
// cursor, so the second half shows that the full selection survives it.
TEST(FilterField, FocusSelectsAllText)
{
    QWidget window;
    // The window owns both fields as their parent and deletes them.
    auto *first = new NumberField(&window);
    auto *second = new HexField(&window);
    second->move(0, 40);
    first->setText(QStringLiteral("123"));
    second->setText(QStringLiteral("0D 0A"));
    window.show();
    window.activateWindow();
    // Keyboard focus needs an active window, so the test stops here if activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    first->setFocus(Qt::TabFocusReason);
    // Polls while events run, so a selection made only after the focus event has returned is still
    // seen.
    EXPECT_TRUE(QTest::qWaitFor([&] { return first->selectedText() == QLatin1String("123"); }));
    QTest::mouseClick(second, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(QTest::qWaitFor([&] { return second->selectedText() == QLatin1String("0D 0A"); }));
}
