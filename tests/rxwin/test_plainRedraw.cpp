// The full redraw edits what the view already shows where it can; the view must then hold
// exactly what a redraw into an empty view gives.
#include "ReceiveWindowHarness.h"

#include "app/App.h"

#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "receive/CircularStringBuffer.h"
#include "receive/KeywordFormatSet.h"
#include "receive/ReceiveRules.h"
#include "terminal/MonotonicClock.h"
#include "terminal/window/ReceiveState.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/WindowReceive.h"
#include "terminal/window/winTerm.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// Colours that run across line ends, CR LF and bare CR, hidden text and UTF-8.
QByteArray streamText()
{
    QByteArray out;
    for (int i = 0; i < 120; ++i) {
        out += "\x1b[3" + QByteArray::number(i % 8) + "mline " + QByteArray::number(i);
        out += i % 3 == 0 ? "\r\n" : (i % 5 == 0 ? "\r" : "\n");
        out += "still coloured \x1b[1mbold \xc3\xa9\x1b[0m plain";
        if (i % 7 == 0)
            out += " \x1b[8msecret\x1b[0m";
        out += "\n";
    }
    return out;
}

// One line of 60000 characters: colours that change every few words, the keyword among them.
QByteArray longStreamText()
{
    QByteArray out;
    for (int i = 0; out.size() < 60000; ++i) {
        out += "\x1b[3" + QByteArray::number(i % 8) + "mword" + QByteArray::number(i) +
               " coloured \x1b[1mbold\x1b[0m ";
    }
    return out;
}

// The view's text, with the paragraphs that continue a line joined to it.
QString wholeText(const NewEditField *view)
{
    return view->text(0, view->textLength());
}

// The style of the character at a text position.
StyledTextHtml::Run styleAt(const NewEditField *view, qsizetype at)
{
    for (const StyledTextHtml::Run &run : view->styleRuns()) {
        if (at < run.text.size())
            return run;
        at -= run.text.size();
    }
    return {};
}

QStringList describe(const NewEditField *view)
{
    QStringList out;
    for (const StyledTextHtml::Run &run : view->styleRuns()) {
        out << QStringLiteral("%1 %2%3%4%5")
                   .arg(run.text, run.colour.name())
                   .arg(run.bold ? " bold" : "", run.italic ? " italic" : "",
                        run.underline ? " underline" : "");
    }
    return out;
}

struct RedrawCase
{
    const char *name;
    bool ansi;
    bool keywords;
    bool longLine = false; // one line far longer than a paragraph of the view
};

void PrintTo(const RedrawCase &c, std::ostream *os)
{
    *os << c.name;
}

class PlainRedraw : public ::testing::TestWithParam<RedrawCase>
{
};

TEST_P(PlainRedraw, StreamingRedrawsMatchARedrawIntoAnEmptyView)
{
    const RedrawCase &c = GetParam();
    const auto setUp = [&c](winTerm *w) {
        w->core().settings().rules.HandleANSIFormatting = c.ansi;
        w->core().settings().rules.FilterASCIIescapeSequences = c.ansi;
        w->core().settings().receive.UseKeywordFormatting = c.keywords;
        KeywordFormatSet rule;
        rule.Text = "coloured";
        rule.Bold = true;
        w->core().settings().receive.KeywordFormats = {rule};
    };
    ReceiveWindowHarness streaming;
    setUp(streaming.window());
    NewEditField *view = streaming.window()->dataViews().txtData();
    const QByteArray text = c.longLine ? longStreamText() : streamText();
    const qsizetype size = c.longLine ? 12000 : 1500;
    int wholeRedraws = 0;
    for (qsizetype at = 0; at + size <= text.size(); at += c.longLine ? 1999 : 97) {
        const QByteArray buffer = text.mid(at, size);
        // A mark near the end of the shown text stays on its character through an edit and
        // falls back to the start when the view is filled anew.
        QTextCursor mark(view->document());
        mark.setPosition(qMax(0, view->document()->characterCount() - 50));
        streaming.window()->dataViews().DisplayPlain(buffer);
        wholeRedraws += mark.position() == 0;

        winTerm *fresh = streaming.factory().open();
        setUp(fresh);
        fresh->dataViews().DisplayPlain(buffer);
        ASSERT_EQ(wholeText(view), wholeText(fresh->dataViews().txtData())) << at;
        ASSERT_EQ(describe(view), describe(fresh->dataViews().txtData())) << at;
        fresh->close();
        TerminalFactory::flushDeletes();
    }
    // Keyword styles on the view leave nothing to edit; otherwise only the first redraw fills.
    if (!c.keywords) {
        EXPECT_LE(wholeRedraws, 1);
    }
}

const RedrawCase redrawCases[] = {
    {"plain", false, false},
    {"colours", true, false},
    {"colours and keywords", true, true},
    {"a long line", false, false, true},
    {"a long line with colours", true, false, true},
    {"a long line with colours and keywords", true, true, true},
};

INSTANTIATE_TEST_SUITE_P(Views, PlainRedraw, ::testing::ValuesIn(redrawCases));

TEST(PlainRedraw, AnEditOfTheViewBetweenRedrawsIsReplaced)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    w->dataViews().DisplayPlain("first line\nsecond line\n");
    w->dataViews().AppendTextData("appended\n");
    w->dataViews().DisplayPlain("first line\nsecond line\nthird line\n");
    EXPECT_EQ(h.shownText(), "first line\nsecond line\nthird line\n");
    w->dataViews().DisplayPlain(QByteArray());
    EXPECT_EQ(h.shownText(), "");
}

} // namespace

namespace {

// "alarm" in bold and, from "from" to the end of its line, underlined; with wordLast the word's
// rule is the later one.
void useAlarmRules(winTerm *w, bool wordLast)
{
    w->core().settings().receive.UseKeywordFormatting = true;
    KeywordFormatSet word;
    word.Text = "alarm";
    word.Bold = true;
    KeywordFormatSet line;
    line.Text = "from";
    line.FormatLine = true;
    line.Underline = true;
    w->core().settings().receive.KeywordFormats =
        wordLast ? QList<KeywordFormatSet>{line, word} : QList<KeywordFormatSet>{word, line};
}

// In a long view scrolled to its end, only the part in view is searched; positions found in
// that part must land on the right characters of the whole text.
TEST(PlainRedraw, KeywordPassStylesTheVisibleEndOfALongView)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    w->resize(600, 400);
    useAlarmRules(w, false);
    QByteArray text;
    for (int i = 0; i < 3000; ++i)
        text += "line " + QByteArray::number(i) + " alarm from here to the end\r\n";
    w->dataViews().DisplayPlain(text);
    const QString shown = h.shownText();
    QTextCursor cursor(w->dataViews().txtData()->document());
    const auto formatAt = [&](qsizetype position) {
        cursor.setPosition(int(position) + 1); // the format of the character before
        return cursor.charFormat();
    };
    const qsizetype lastAlarm = shown.lastIndexOf("alarm");
    EXPECT_GT(formatAt(lastAlarm).fontWeight(), QFont::Normal);
    EXPECT_EQ(formatAt(lastAlarm - 1).fontWeight(), QFont::Normal);
    const qsizetype lastFrom = shown.lastIndexOf("from");
    EXPECT_TRUE(formatAt(lastFrom).fontUnderline());
    EXPECT_TRUE(formatAt(shown.lastIndexOf("end")).fontUnderline());
    EXPECT_FALSE(formatAt(lastFrom - 1).fontUnderline());
    // The top of the text is out of view: left alone.
    EXPECT_EQ(formatAt(shown.indexOf("alarm")).fontWeight(), QFont::Normal);
}

// On a line far longer than a paragraph of the view, a keyword over the place where the line goes
// on in the next paragraph is styled whole, and a rule that styles to the line end reaches the
// end of the line, not of its paragraph.
TEST(PlainRedraw, KeywordPassStylesAcrossTheCutsOfALongLine)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    w->resize(900, 700);
    w->show();
    // The word's rule comes last: it wins over the line's where they meet.
    useAlarmRules(w, true);
    // The line's end is in view, from before the keyword on.
    QByteArray text(8400, '-');
    text.replace(8100, 4, "from");
    text.replace(8190, 5, "alarm"); // over the cut after 8192 characters
    w->dataViews().DisplayPlain(text + "\r\nnext\r\n");
    NewEditField *view = w->dataViews().txtData();
    ASSERT_GT(view->document()->blockCount(), 2);
    for (qsizetype at = 8190; at < 8195; ++at)
        EXPECT_TRUE(styleAt(view, at).bold) << at;
    EXPECT_FALSE(styleAt(view, 8189).bold);
    EXPECT_FALSE(styleAt(view, 8195).bold);
    EXPECT_FALSE(styleAt(view, 8099).underline);
    for (const qsizetype at : {8100, 8189, 8195, 8300, 8399})
        EXPECT_TRUE(styleAt(view, at).underline) << at;
    EXPECT_FALSE(styleAt(view, 8401).underline); // "next"

    // Scrolled back to a match far above the line's end: the style still reaches that end.
    QByteArray longer(20000, '-');
    longer.replace(8100, 4, "from");
    w->dataViews().DisplayPlain(longer + "\r\nnext\r\n");
    view->selectText(8100, 8100);
    view->centerCursor();
    w->dataViews().ApplyKeywordFormatting();
    for (const qsizetype at : {8100, 12500, 19999})
        EXPECT_TRUE(styleAt(view, at).underline) << at;
    EXPECT_FALSE(styleAt(view, 20001).underline); // "next"
}
} // namespace

namespace {

// A buffer large enough that a redraw into an empty view leaves most styles to set later.
QByteArray largeColouredText(int lines)
{
    QByteArray out;
    for (int i = 0; i < lines; ++i)
        out += "\x1b[31mred " + QByteArray::number(i) + "\x1b[0m plain \x1b[1;34mblue\x1b[0m\r\n";
    return out;
}

QTextCharFormat formatAfter(const NewEditField *view, qsizetype position)
{
    QTextCursor cursor(view->document());
    cursor.setPosition(int(position) + 1);
    return cursor.charFormat();
}

// A shown window that renders colours, as large as the tests below assume.
void showColoured(winTerm *w)
{
    w->core().settings().rules.HandleANSIFormatting = true;
    w->resize(600, 400);
    w->show();
}

// The styles off the screen are set a moment after the redraw, a slice at a time.
void settle(const NewEditField *view)
{
    EXPECT_TRUE(QTest::qWaitFor([view] { return view->deferredFormatsEnd() == 0; }, 10000));
}

// Filling an empty view with a large coloured buffer returns with the whole text and the end
// styled; the styles above follow, and the result is the one of a small redraw.
TEST(PlainRedraw, ALargeColouredFillSetsTheStylesAboveAfterReturning)
{
    ReceiveWindowHarness h;
    h.factory().app().GenerateANSIcolors();
    winTerm *w = h.window();
    showColoured(w);
    const QByteArray text = largeColouredText(8000);
    w->dataViews().DisplayPlain(text);
    NewEditField *view = w->dataViews().txtData();
    const QString shown = h.shownText();
    ASSERT_EQ(shown.count(u'\n'), 8000);
    const QColor red = formatAfter(view, shown.lastIndexOf("red")).foreground().color();
    EXPECT_EQ(red, formatAfter(view, shown.lastIndexOf("red 7990")).foreground().color());
    EXPECT_GT(formatAfter(view, shown.lastIndexOf("blue")).fontWeight(), QFont::Normal);
    EXPECT_GT(view->deferredFormatsEnd(), 0);
    settle(view);
    EXPECT_EQ(view->deferredFormatsEnd(), 0);
    EXPECT_EQ(formatAfter(view, shown.indexOf("red 0")).foreground().color(), red);
    EXPECT_GT(formatAfter(view, shown.indexOf("blue")).fontWeight(), QFont::Normal);
    EXPECT_EQ(formatAfter(view, shown.indexOf("plain")).fontWeight(), QFont::Normal);
    EXPECT_NE(formatAfter(view, shown.indexOf("plain")).foreground().color(), red);

    // The styles of any stretch match those of a redraw of that stretch alone.
    winTerm *small = h.factory().open();
    small->core().settings().rules.HandleANSIFormatting = true;
    small->dataViews().DisplayPlain(largeColouredText(3));
    const QStringList expected = describe(small->dataViews().txtData());
    const QStringList all = describe(view);
    ASSERT_GE(all.size(), expected.size());
    EXPECT_EQ(all.mid(0, expected.size() - 1), expected.mid(0, expected.size() - 1));
    small->close();
    TerminalFactory::flushDeletes();
}

// Coloured log lines numbered from first: each batch differs from the one before all through.
QByteArray colouredBatch(int first, int lines)
{
    QByteArray out;
    for (int i = first; i < first + lines; ++i)
        out += "\x1b[32m[" + QByteArray::number(i) + "]\x1b[0m value \x1b[1;31m" +
               QByteArray::number(i * 7919 % 100000) + "\x1b[0m of the reading\r\n";
    return out;
}

// A window with a scroll-back of bufferSize, shown, that renders colours.
winTerm *floodWindow(ReceiveWindowHarness &h, int bufferSize)
{
    h.factory().app().GenerateANSIcolors();
    winTerm *w = h.window();
    w->core().settings().receive.RXBufferSize = bufferSize;
    w->core().RXBuffer()->SetSize(bufferSize);
    showColoured(w);
    return w;
}

// A flood's batch as one redraw finds it: how a loaded machine splits the bytes among its reads
// and redraws must not decide what the test sees.
void pour(winTerm *w, const QByteArray &batch)
{
    w->core().RXBuffer()->Append(batch);
    w->DoRefresh();
}

// The styles and text a fresh redraw of the window's buffer gives.
QStringList freshRedraw(ReceiveWindowHarness &h, winTerm *w)
{
    winTerm *fresh = h.factory().open();
    showColoured(fresh);
    fresh->dataViews().DisplayPlain(w->core().RXBuffer()->Data());
    const QStringList styled = describe(fresh->dataViews().txtData());
    fresh->close();
    TerminalFactory::flushDeletes();
    return styled;
}

// Once its styles are set, the view is what a redraw of the same buffer into an empty view gives.
void expectEndsAsAFreshRedraw(ReceiveWindowHarness &h, winTerm *w)
{
    const NewEditField *view = w->dataViews().txtData();
    settle(view);
    EXPECT_EQ(describe(view), freshRedraw(h, w));
}

// Under a flood the buffer is mostly new at every redraw: the new text goes in at once in its
// commonest style, its other styles off the screen wait, and the result is the same.
TEST(PlainRedraw, AMostlyNewColouredRedrawGoesInWholeAndItsStylesWait)
{
    ReceiveWindowHarness h;
    winTerm *w = floodWindow(h, 100'000);
    pour(w, colouredBatch(0, 3000));
    NewEditField *view = w->dataViews().txtData();
    settle(view);
    // About two thirds of the buffer's 2200 lines are new.
    pour(w, colouredBatch(3000, 1500));
    EXPECT_GT(view->deferredFormatsEnd(), 0);
    expectEndsAsAFreshRedraw(h, w);
}

// A large redraw (a big buffer) is followed by a pause a few times as long as it took:
// data that comes meanwhile is received at once and shown when the pause is over.
TEST(PlainRedraw, AfterALargeRedrawTheNextWaitsOutItsPause)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    ASSERT_TRUE(h.feed("first line\r\n"));
    ASSERT_TRUE(h.shownText().contains("first line"));
    ReceiveState &state = w->receive().receiveState();
    state.lastRedrawCostMs = 200; // as if that redraw had taken 200 ms, all of it working
    state.lastRedrawCpuMs = 200;
    state.lastRedrawMs = qint64(monotonicMs());
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(h.feed("second line\r\n"));
    EXPECT_EQ(w->core().counters().ByteCountRX, 25u) << "received at once";
    if (clock.elapsed() < ReceiveRules::pauseAfterRedraw(200, 200)) {
        EXPECT_FALSE(h.shownText().contains("second line")) << "shown after the pause";
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.shownText().contains("second line"); }, 10000));
    EXPECT_LT(state.lastRedrawCostMs, 200);
}

// Styles whose text a flood replaced before they were all set wait until the text stands
// still; the ones on the screen are set at once.
TEST(PlainRedraw, StylesOvertakenByAFloodWaitUntilTheTextStandsStill)
{
    ReceiveWindowHarness h;
    winTerm *w = floodWindow(h, 100'000);
    NewEditField *view = w->dataViews().txtData();
    pour(w, colouredBatch(0, 3000));
    ASSERT_GT(view->deferredFormatsEnd(), 0);
    QElapsedTimer clock;
    clock.start();
    pour(w, colouredBatch(3000, 3000));
    const qsizetype waiting = view->deferredCount();
    ASSERT_GT(waiting, 0);
    // The last line, on the screen, has its colours already.
    const QString shown = h.shownText();
    EXPECT_GT(formatAfter(view, shown.lastIndexOf(" value ") + 7).fontWeight(), QFont::Normal);
    QTest::qWait(50);
    if (clock.elapsed() < NewEditField::overtakenWaitMs) {
        EXPECT_EQ(view->deferredCount(), waiting);
    }
    expectEndsAsAFreshRedraw(h, w);
}

// A streaming redraw that comes before the later styles are set edits the view into exactly
// what a redraw into an empty view gives.
TEST(PlainRedraw, AnEditBeforeTheLaterStylesAreSetMatchesAFreshRedraw)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    showColoured(w);
    const QByteArray text = largeColouredText(6000);
    const qsizetype cut = text.indexOf("\r\n", 20'000) + 2;
    w->dataViews().DisplayPlain(text.first(text.size() - 30'000));
    ASSERT_GT(w->dataViews().txtData()->deferredFormatsEnd(), 0);
    w->dataViews().DisplayPlain(text.sliced(cut, text.size() - 30'000 - cut + 5'000));
    EXPECT_GT(w->dataViews().txtData()->deferredFormatsEnd(),
              0); // moved with the text, not all set at once
    winTerm *fresh = h.factory().open();
    showColoured(fresh);
    fresh->dataViews().DisplayPlain(text.sliced(cut, text.size() - 30'000 - cut + 5'000));
    settle(w->dataViews().txtData());
    settle(fresh->dataViews().txtData());
    EXPECT_EQ(h.shownText(), fresh->dataViews().txtData()->toPlainText());
    const QStringList edited = describe(w->dataViews().txtData());
    const QStringList filled = describe(fresh->dataViews().txtData());
    EXPECT_EQ(edited.size(), filled.size());
    for (qsizetype i = 0; i < qMin(edited.size(), filled.size()); ++i)
        ASSERT_EQ(edited[i].toStdString(), filled[i].toStdString()) << i;
    fresh->close();
    TerminalFactory::flushDeletes();
}

// The colours of a line far longer than a paragraph of the view land on their own characters,
// whether the view is filled with it or it is appended.
TEST(PlainRedraw, ColoursOfAVeryLongLineLandOnTheirCharacters)
{
    QByteArray line;
    QString shown;
    for (int i = 0; i < 60; ++i) {
        line += "\x1b[31m" + QByteArray(97, 'r') + "\x1b[32m" + QByteArray(101, 'g');
        shown += QString(97, u'r') + QString(101, u'g');
    }
    for (const bool append : {false, true}) {
        ReceiveWindowHarness h;
        h.factory().app().GenerateANSIcolors();
        winTerm *w = h.window();
        showColoured(w);
        if (append)
            w->dataViews().AppendTextData(line);
        else
            w->dataViews().DisplayPlain(line);
        NewEditField *view = w->dataViews().txtData();
        settle(view);
        QString all;
        QHash<QChar, QSet<QRgb>> colours;
        for (const StyledTextHtml::Run &run : view->styleRuns()) {
            all += run.text;
            ASSERT_FALSE(run.text.isEmpty());
            EXPECT_EQ(run.text.count(run.text.at(0)), run.text.size()) << append;
            colours[run.text.at(0)].insert(run.colour.rgb());
        }
        EXPECT_TRUE(all == shown) << append;
        EXPECT_EQ(colours.value(u'r').size(), 1) << append;
        EXPECT_EQ(colours.value(u'g').size(), 1) << append;
        EXPECT_NE(colours.value(u'r'), colours.value(u'g')) << append;
    }
}

// The direct display trims the front of a view whose styles still wait: they follow their text.
TEST(PlainRedraw, ATrimBeforeTheLaterStylesAreSetKeepsThemOnTheirText)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    showColoured(w);
    w->dataViews().DisplayPlain(largeColouredText(8000));
    NewEditField *view = w->dataViews().txtData();
    ASSERT_GT(view->deferredFormatsEnd(), 0);
    const qsizetype before = h.shownText().size();
    w->core().settings().receive.RXBufferSize = int(before / 2);
    w->dataViews().AppendTextData(largeColouredText(200));
    ASSERT_LT(h.shownText().size(), before); // trimmed
    EXPECT_GT(view->deferredFormatsEnd(), 0);
    settle(view);
    const QString shown = h.shownText();
    int checked = 0;
    for (qsizetype at = shown.indexOf("blue"); at >= 0; at = shown.indexOf("blue", at + 1000)) {
        ASSERT_GT(formatAfter(view, at).fontWeight(), QFont::Normal) << at;
        ASSERT_EQ(formatAfter(view, at - 3).fontWeight(), QFont::Normal) << at; // "plain "
        ++checked;
    }
    EXPECT_GT(checked, 50);
}

// The keyword pass on a view scrolled up while styles still wait keeps its styles.
TEST(PlainRedraw, KeywordStylesAboveSurviveTheLaterStyles)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    showColoured(w);
    w->core().settings().receive.UseKeywordFormatting = true;
    KeywordFormatSet rule;
    rule.Text = "blue";
    rule.Italic = true;
    w->core().settings().receive.KeywordFormats = {rule};
    w->dataViews().DisplayPlain(largeColouredText(8000));
    NewEditField *view = w->dataViews().txtData();
    ASSERT_GT(view->deferredFormatsEnd(), 0);
    view->verticalScrollBar()->setValue(0);
    w->dataViews().ApplyKeywordFormatting();
    settle(view);
    const QString shown = h.shownText();
    EXPECT_TRUE(formatAfter(view, shown.indexOf("blue")).fontItalic());
}

} // namespace

namespace {

// Redraws one after another reuse what earlier ones held: whatever came before (colours on or
// off, a longer or shorter buffer, an empty one), each shows what a redraw into a new view does.
TEST(PlainRedraw, EachRedrawAfterOthersOfOtherSizesAndSettingsMatchesAFreshOne)
{
    struct Step
    {
        bool colours;
        int first;
        int lines;
    };
    const Step steps[] = {{true, 0, 900}, {false, 900, 40},  {true, 5000, 3},   {true, 7000, 600},
                          {false, 0, 0},  {true, 9000, 700}, {false, 100, 500}, {true, 300, 20}};
    ReceiveWindowHarness h;
    winTerm *w = floodWindow(h, 100'000);
    NewEditField *view = w->dataViews().txtData();
    for (const Step &step : steps) {
        w->core().settings().rules.HandleANSIFormatting = step.colours;
        w->core().RXBuffer()->Initialize();
        w->core().RXBuffer()->Append(colouredBatch(step.first, step.lines));
        w->DoRefresh();
        settle(view);
        winTerm *fresh = h.factory().open();
        showColoured(fresh);
        fresh->core().settings().rules.HandleANSIFormatting = step.colours;
        fresh->dataViews().DisplayPlain(w->core().RXBuffer()->Data());
        EXPECT_EQ(view->toPlainText(), fresh->dataViews().txtData()->toPlainText()) << step.first;
        EXPECT_EQ(describe(view), describe(fresh->dataViews().txtData())) << step.first;
        fresh->close();
        TerminalFactory::flushDeletes();
    }
}

} // namespace
