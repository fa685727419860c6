#include "Gesture.h"
#include "LongRun.h"
#include "controls/NewEditField.h"
#include "controls/StyledTextHtml.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

using TextRun = StyledTextHtml::Run;

namespace {

const QString kHead = QStringLiteral("<html>\n<head>\n</head>\n<body>\n"
                                     "<p style=\"font-family: Courier\">");
const QString kTail = QStringLiteral("</body>\n</html>\n");
const QString kScript = QStringLiteral("<script>window.print(); window.onafterprint = "
                                       "function() {window.close();};</script>\n");

QString font(const QString &colour, const QString &inner)
{
    return QStringLiteral("<font color=\"") + colour + QStringLiteral("\">") + inner +
           QStringLiteral("</font>\n");
}

} // namespace

TEST(NewEditFieldHtml, Documents)
{
    TextRun black{QStringLiteral("a<b & 'c'"), QColor(0, 0, 0), false, false, false};
    TextRun styled{QStringLiteral("x"), QColor(0x12, 0xAB, 0xEF), true, true, true};
    TextRun bold{QStringLiteral("y"), QColor(255, 0, 0), true, false, false};
    TextRun faint{QString(), QColor(255, 0, 0, 127), false, false, false};
    const struct
    {
        const char *name;
        QList<TextRun> runs;
        bool script;
        QString body;
    } cases[] = {
        {"no runs", {}, false, QString()},
        {"no runs, printing", {}, true, kScript},
        {"escaped run", {black}, false, font("#000000", "a&lt;b &amp; &apos;c&apos;")},
        {"flags nest underline, italic, bold",
         {styled, bold},
         false,
         font("#12ABEF", "<u><i><b>x</b></i></u>") + font("#FF0000", "<b>y</b>")},
        {"translucent colour keeps its long form; empty runs still close",
         {faint, black},
         true,
         font("&h80FF0000", "") + font("#000000", "a&lt;b &amp; &apos;c&apos;") + kScript},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(StyledTextHtml::build(QStringLiteral("Courier"), c.runs, c.script),
                  kHead + c.body + kTail)
            << c.name;
    }
}

TEST(NewEditFieldHtml, TextEscapes)
{
    const struct
    {
        const char *text;
        const char *html;
    } cases[] = {
        {"\"q\" > p", "&quot;q&quot; &gt; p"},
        {"a   b", "a&nbsp;&nbsp; b"},
        {"a    b", "a&nbsp;&nbsp;&nbsp;&nbsp;b"},
        {"\t", "&nbsp;&nbsp;&nbsp;&nbsp;"},
        {"a\r\nb", "a<br>\nb"},
        {"a\rb", "a<br>\nb"},
        {"a\nb", "a<br>\nb"},
        {"\n\r", "<br>\n<br>\n"},
        {"&nbsp;", "&amp;nbsp;"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StyledTextHtml::escapeText(QString::fromLatin1(c.text)),
                  QString::fromLatin1(c.html))
            << c.text;
}

TEST(NewEditField, GetHtmlOfTheViewsRuns)
{
    NewEditField view;
    view.setFont(QFont(QStringLiteral("Courier")));
    QTextCursor cursor(view.document());
    QTextCharFormat plain;
    plain.setForeground(QColor(0, 0, 0));
    QTextCharFormat red = plain;
    red.setForeground(QColor(255, 0, 0));
    red.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("one"), plain);
    cursor.insertText(QStringLiteral("two"), red);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("three"), red);

    const QList<TextRun> runs = view.styleRuns();
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].text, QStringLiteral("one"));
    EXPECT_EQ(runs[1].text, QStringLiteral("two\nthree"));
    EXPECT_EQ(view.GetHTML(false),
              kHead + font("#000000", "one") + font("#FF0000", "<b>two<br>\nthree</b>") + kTail);
    EXPECT_TRUE(view.GetHTML(true).endsWith(kScript + kTail));
}

TEST(NewEditField, EditCommandsNeverChangeTheView)
{
    NewEditField view;
    view.setPlainText(QStringLiteral("received"));
    view.selectAll();
    int pastes = 0;
    QObject::connect(&view, &NewEditField::PasteText, [&] { ++pastes; });
    showAndWait(&view);
    QApplication::clipboard()->setText(QStringLiteral("clipboard"));
    EXPECT_TRUE(view.EditPaste_Action());
    EXPECT_TRUE(view.EditCut_Action());
    EXPECT_TRUE(view.EditClear_Action());
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(view.toPlainText(), QStringLiteral("received"));
    EXPECT_EQ(pastes, 2);
}

namespace {

QString numberedLines(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    return text;
}

// A no-wrap view of numbered lines, shown.
void showLines(NewEditField &view, int lines)
{
    view.setLineWrapMode(QPlainTextEdit::NoWrap);
    view.resize(400, 300);
    QTextCursor cursor(view.document());
    NewEditField::insertGrouped(cursor, numberedLines(lines));
    showAndWait(&view);
}

// The same pieces, through the text cursor's own insert and through the view's grouped one.
void insertBoth(QTextDocument &reference, NewEditField &view, const QStringList &pieces)
{
    QTextCursor plain(&reference);
    QTextCursor grouped(view.document());
    for (const QString &piece : pieces) {
        plain.insertText(piece);
        NewEditField::insertGrouped(grouped, piece);
    }
}

} // namespace

// Lines grouped into paragraphs take the same positions and give back the same text as the
// text cursor's own insert, which makes a paragraph of every line.
TEST(NewEditField, GroupedInsertKeepsPositionsAndText)
{
    const struct
    {
        const char *name;
        QStringList pieces;
    } cases[] = {
        {"LF", {"a\nb"}},
        {"CR LF is one break", {"a\r\nb"}},
        {"bare CR", {"a\rb"}},
        {"blank lines", {"a\r\n\r\n\n\rb\n"}},
        {"only a break", {"\r"}},
        {"paragraph separator", {QStringLiteral("x") + QChar::ParagraphSeparator + "y"}},
        {"pieces", {"abc\n", "def", "\nghi\r\n", ""}},
        {"many lines", {numberedLines(3000)}},
        {"many lines in pieces", {numberedLines(1000), numberedLines(2000), "tail"}},
    };
    for (const auto &c : cases) {
        QTextDocument reference;
        NewEditField view;
        insertBoth(reference, view, c.pieces);
        EXPECT_EQ(view.document()->characterCount(), reference.characterCount()) << c.name;
        EXPECT_EQ(view.toPlainText(), reference.toPlainText()) << c.name;
        EXPECT_EQ(view.text(0, view.textLength()), reference.toPlainText()) << c.name;
        EXPECT_LE(view.document()->blockCount(),
                  reference.characterCount() / NewEditField::blockLength + 2)
            << c.name;
    }
}

// The scroll bar counts lines before any of them is laid out, and a position on it shows that
// line at the top.
TEST(NewEditField, ScrollBarCountsLinesOfGroupedParagraphs)
{
    NewEditField view;
    view.setLineWrapMode(QPlainTextEdit::NoWrap);
    view.resize(400, 300);
    showAndWait(&view);
    QTextCursor cursor(view.document());
    NewEditField::insertGrouped(cursor, numberedLines(5000));
    QScrollBar *bar = view.verticalScrollBar();
    const int visible = view.viewport()->height() / view.fontMetrics().lineSpacing();
    EXPECT_NEAR(bar->maximum(), 5000 + 1 - visible, 2);
    for (int line : {0, 1234, 2500, 4000}) {
        bar->setValue(line);
        const qsizetype top = view.textPositionAt(QPoint(2, 2));
        const QString shown = view.text(top, top + 12);
        EXPECT_TRUE(shown.startsWith(QStringLiteral("line %1\n").arg(line)))
            << line << shown.toStdString();
    }
    // Edits that touch many paragraphs (styles set over the whole text) keep the count and the
    // line at the top.
    const int maximum = bar->maximum();
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QList<NewEditField::Format> ranges;
    for (int at = 0; at + 4 < view.document()->characterCount(); at += 400)
        ranges.append({at, 4, bold});
    view.deferFormats(ranges, 0);
    EXPECT_EQ(bar->maximum(), maximum);
    EXPECT_EQ(bar->value(), 4000);
    QTextCursor all(view.document());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(bold);
    EXPECT_EQ(bar->maximum(), maximum);
    EXPECT_EQ(bar->value(), 4000);
    // The text area lays everything out anew for a new font, width or wrap mode: still lines.
    QFont font = view.font();
    font.setPointSize(font.pointSize() + 6);
    view.setFont(font);
    EXPECT_GT(bar->maximum(), 4900);
    view.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    view.resize(300, 300);
    EXPECT_GT(bar->maximum(), 4900);
}

TEST(NewEditField, ThirdClickSelectsOneLine)
{
    NewEditField view;
    showLines(view, 40);
    const int lineHeight = view.fontMetrics().lineSpacing();
    const QPoint third(10, int(lineHeight * 3.5) + int(view.document()->documentMargin()));
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, third);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, third);
    EXPECT_EQ(view.selectedPlainText(), QStringLiteral("line 3\n"));
    // The selection is copied with line feeds, whatever holds the lines.
    QTextCursor span(view.document());
    span.setPosition(view.toPlainText().indexOf("line 5"));
    span.setPosition(view.toPlainText().indexOf("line 8"), QTextCursor::KeepAnchor);
    view.setTextCursor(span);
    EXPECT_EQ(view.selectedPlainText(), QStringLiteral("line 5\nline 6\nline 7\n"));
    view.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("line 5\nline 6\nline 7\n"));
}

// Formats that may wait: those from the given position on are set at once, the rest after
// the event loop runs; dropping them leaves the text as it was; the view's own edits are marked.
TEST(NewEditField, DeferredFormatsAreSetLaterLastFirst)
{
    NewEditField view;
    QTextCursor cursor(view.document());
    NewEditField::insertGrouped(cursor, numberedLines(20000));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QList<NewEditField::Format> ranges;
    const QString text = view.toPlainText();
    for (qsizetype at = text.indexOf("line"); at >= 0; at = text.indexOf("line", at + 1))
        ranges.append({int(at), 4, bold});
    const auto boldAt = [&](qsizetype position) {
        QTextCursor probe(view.document());
        probe.setPosition(int(position) + 1);
        return probe.charFormat().fontWeight() == QFont::Bold;
    };
    const qsizetype last = text.lastIndexOf("line");
    int ownEdits = 0;
    int otherEdits = 0;
    QObject::connect(view.document(), &QTextDocument::contentsChange,
                     [&] { ++(view.settingDeferredFormats() ? ownEdits : otherEdits); });
    view.deferFormats(ranges, int(last - 10));
    EXPECT_TRUE(boldAt(last));
    EXPECT_FALSE(boldAt(0));
    EXPECT_GT(view.deferredFormatsEnd(), 0);
    // A moment after the call, in slices.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.deferredFormatsEnd() == 0; }, 10000));
    EXPECT_TRUE(boldAt(0));
    EXPECT_TRUE(boldAt(text.indexOf("line 10000")));
    EXPECT_GT(ownEdits, 1); // set in slices
    EXPECT_EQ(otherEdits, 0);

    NewEditField dropped;
    QTextCursor other(dropped.document());
    NewEditField::insertGrouped(other, text);
    dropped.deferFormats(ranges, int(text.size()));
    dropped.dropDeferredFormats();
    QCoreApplication::processEvents();
    QTextCursor probe(dropped.document());
    probe.setPosition(1);
    EXPECT_NE(probe.charFormat().fontWeight(), QFont::Bold);
    dropped.deferFormats(ranges, int(text.size()));
    dropped.finishFormats();
    probe.setPosition(int(last) + 1);
    EXPECT_EQ(probe.charFormat().fontWeight(), QFont::Bold);
}

// A fixed line height spaces the lines by it instead of by the font; 0 goes back to the font.
TEST(NewEditField, FixedLineHeightSpacesTheLines)
{
    NewEditField view;
    view.setLineWrapMode(QPlainTextEdit::NoWrap);
    view.resize(400, 600);
    QFont font = view.font();
    font.setPointSize(20);
    view.setFont(font);
    QTextCursor cursor(view.document());
    NewEditField::insertGrouped(cursor, numberedLines(60));
    showAndWait(&view);
    const auto lineTop = [&](int line) {
        QTextCursor at(view.document());
        at.setPosition(int(view.toPlainText().indexOf(QStringLiteral("line %1\n").arg(line))));
        return view.cursorRect(at).top();
    };
    const int natural = lineTop(10) - lineTop(0);
    view.setFixedLineHeight(12);
    EXPECT_EQ(lineTop(10) - lineTop(0), 120);
    // A click anywhere on a line, its top included, lands on that line.
    const QString text = view.toPlainText();
    for (int line : {0, 5, 17}) {
        for (int dy : {1, 6, 11}) {
            QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(5, lineTop(line) + dy));
            const int at = view.textCursor().position();
            EXPECT_EQ(at == 0 ? 0 : text.lastIndexOf(u'\n', at - 1) + 1,
                      text.indexOf(QStringLiteral("line %1\n").arg(line)))
                << line << " " << dy;
        }
    }
    view.setFixedLineHeight(0);
    EXPECT_EQ(lineTop(10) - lineTop(0), natural);
    EXPECT_GT(natural, 120);
}

// Waiting formats follow their text through an edit at the front, are set at once where asked,
// and come into view styled when the view scrolls to them.
TEST(NewEditField, DeferredFormatsFollowEditsAndScrolling)
{
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    const auto positions = [](const NewEditField &view) {
        QList<int> out;
        for (qsizetype i = 0; i < view.deferredCount(); ++i)
            out << view.deferredAt(i).position << view.deferredAt(i).length;
        return out;
    };
    NewEditField view;
    QTextCursor cursor(view.document());
    NewEditField::insertGrouped(cursor, numberedLines(100));
    const QList<NewEditField::Format> ranges = {{10, 5, bold}, {20, 5, bold}, {40, 5, bold}};
    const struct
    {
        const char *name;
        int removed, inserted, keepFrom;
        QList<int> expected;
    } moves[] = {
        {"nothing", 0, 0, 0, {10, 5, 20, 5, 40, 5}},
        {"front dropped", 12, 0, 0, {0, 3, 8, 5, 28, 5}},
        {"front replaced", 12, 4, 0, {4, 3, 12, 5, 32, 5}},
        {"restyled front", 0, 0, 22, {22, 3, 40, 5}},
        {"all dropped", 50, 0, 0, {}},
    };
    for (const auto &m : moves) {
        view.deferFormats(ranges, 1000);
        view.moveDeferredFormats(m.removed, m.inserted, m.keepFrom);
        EXPECT_EQ(positions(view), m.expected) << m.name;
    }
    view.deferFormats(ranges, 1000);
    view.setDeferredFormatsIn(18, 21);
    EXPECT_EQ(positions(view), QList<int>({10, 5, 40, 5}));
    view.dropDeferredFormats();

    NewEditField shown;
    showLines(shown, 20000);
    QList<NewEditField::Format> all;
    const QString plain = shown.toPlainText();
    for (qsizetype at = plain.indexOf("line"); at >= 0; at = plain.indexOf("line", at + 1))
        all.append({int(at), 4, bold});
    shown.deferFormats(all, int(plain.size()));
    shown.verticalScrollBar()->setValue(10000);
    QTextCursor probe(shown.document());
    probe.setPosition(int(plain.indexOf("line 10005\n")) + 1);
    EXPECT_EQ(probe.charFormat().fontWeight(), QFont::Bold); // in view: set with the scroll
    probe.setPosition(int(plain.indexOf("line 2\n")) + 1);
    EXPECT_NE(probe.charFormat().fontWeight(), QFont::Bold); // far away: still waiting
}

// Waiting formats whose text a flood is replacing wait on when asked, and are set once the text
// stands still.
TEST(NewEditField, PostponedFormatsWaitAndAreSetLater)
{
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    NewEditField view;
    QTextCursor cursor(view.document());
    NewEditField::insertGrouped(cursor, numberedLines(100));
    QElapsedTimer clock;
    clock.start();
    view.deferFormats({{10, 5, bold}, {20, 5, bold}}, 1000);
    view.postponeDeferredFormats();
    QTest::qWait(NewEditField::deferredWaitMs * 2);
    if (clock.elapsed() < NewEditField::overtakenWaitMs) {
        EXPECT_EQ(view.deferredCount(), 2) << "set at the first wait, not the longer one";
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.deferredCount() == 0; }, 10000));
    QTextCursor probe(view.document());
    probe.setPosition(12);
    EXPECT_EQ(probe.charFormat().fontWeight(), QFont::Bold);
    view.postponeDeferredFormats(); // nothing waiting: nothing to do
    EXPECT_EQ(view.deferredCount(), 0);
}

// Edits inside paragraphs that are not laid out, which split, join or shorten them, keep the
// count of lines.
TEST(NewEditField, LineCountsFollowEditsInsideParagraphs)
{
    NewEditField view;
    showLines(view, 5000);
    const auto logical = [&] { return int(view.toPlainText().count(u'\n')) + 1; };
    EXPECT_EQ(view.document()->lineCount(), logical());
    QTextCursor cut(view.document());
    cut.setPosition(3000);
    cut.setPosition(9000, QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    EXPECT_EQ(view.document()->lineCount(), logical());
    cut.setPosition(20000);
    cut.insertText(QStringLiteral("x\ny\nz") + QChar::LineSeparator + "w");
    EXPECT_EQ(view.document()->lineCount(), logical());
    cut.setPosition(30000);
    cut.setPosition(30050, QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    EXPECT_EQ(view.document()->lineCount(), logical());
}

namespace {

QString run(qsizetype length)
{
    return QString::fromLatin1(longRun(length));
}

QString wholeText(const NewEditField &view)
{
    return view.text(0, view.textLength());
}

int longestParagraph(const NewEditField &view)
{
    int longest = 0;
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next())
        longest = qMax(longest, block.length() - 1);
    return longest;
}

} // namespace

// A line longer than a paragraph may hold goes on in the paragraphs after it; the view's text,
// its length and positions, its style runs and a copied selection are the text inserted, with no
// line break added where the line was cut.
TEST(NewEditField, LongLinesAreCutIntoParagraphsButReadWhole)
{
    const QString smile = QString::fromUtf8("\xf0\x9f\x98\x80");
    const QString longRun = run(20000);
    QStringList pieces;
    for (qsizetype at = 0; at < longRun.size(); at += 997)
        pieces << longRun.mid(at, 997);
    const struct
    {
        const char *name;
        QStringList pieces;
    } cases[] = {
        {"one long run", {longRun}},
        {"a long run in pieces", pieces},
        {"lines around a long run", {numberedLines(300) + run(10000) + "\r\n" + numberedLines(20)}},
        {"a long run after a long line", {QString(3000, u'x') + "\n" + run(9000)}},
        {"surrogate pairs across the cuts", {smile.repeated(5000)}},
        {"CR LF split between pieces", {run(5000) + "\r", "\n" + run(5000) + "\r", "\nend"}},
    };
    for (const auto &c : cases) {
        QTextDocument reference;
        NewEditField view;
        insertBoth(reference, view, c.pieces);
        const QString expected = reference.toPlainText();
        EXPECT_LE(longestParagraph(view), NewEditField::maxBlockLength + 1) << c.name;
        EXPECT_GT(view.document()->blockCount(), reference.characterCount() / 4096) << c.name;
        EXPECT_EQ(view.textLength(), expected.size()) << c.name;
        EXPECT_TRUE(wholeText(view) == expected) << c.name;
        QString runs;
        for (const StyledTextHtml::Run &styled : view.styleRuns())
            runs += styled.text;
        EXPECT_TRUE(runs == expected) << c.name;
        // Positions map to the text area's cursor and back, through the cuts as elsewhere.
        for (const qsizetype at :
             {qsizetype(0), qsizetype(4095), qsizetype(4096), qsizetype(4097), qsizetype(8200),
              expected.size() / 2, expected.size() - 3, expected.size()}) {
            const qsizetype end = qMin(at + 9, expected.size());
            EXPECT_EQ(view.text(at, end), expected.mid(at, 9)) << c.name << " " << at;
            view.selectText(at, end);
            EXPECT_EQ(view.selectedRange().start, at) << c.name << " " << at;
            EXPECT_EQ(view.selectedRange().end, end) << c.name << " " << at;
            EXPECT_EQ(view.selectedPlainText(), expected.mid(at, 9)) << c.name << " " << at;
        }
        // A selection over cuts is copied as it was inserted.
        const qsizetype from = expected.size() / 5;
        const qsizetype to = expected.size() * 4 / 5 + 1;
        view.selectText(from, to);
        EXPECT_TRUE(view.selectedPlainText() == expected.mid(from, to - from)) << c.name;
        view.copy();
        EXPECT_TRUE(QApplication::clipboard()->text() == expected.mid(from, to - from)) << c.name;
    }
}

// Cutting the front or the last character off leaves the rest as it was: the break of a cut line
// never counts as a character, and a line's own break is never lost.
TEST(NewEditField, TrimsAndBackspacesOverCutLines)
{
    // Paragraphs: the line of x, the first 4096 characters of the run, its last 4.
    const QString text = QString(3000, u'x') + "\n" + run(4100);
    for (const qsizetype cut : {0, 100, 3000, 3001, 3002, 5000, 7097, 7101}) {
        NewEditField view;
        QTextCursor cursor(view.document());
        NewEditField::insertGrouped(cursor, text);
        view.removeFront(cut);
        EXPECT_TRUE(wholeText(view) == text.mid(cut)) << cut;
        EXPECT_EQ(view.textLength(), text.size() - cut) << cut;
        // What comes next goes on with the line left at the end.
        QTextCursor end(view.document());
        end.movePosition(QTextCursor::End);
        NewEditField::insertGrouped(end, QStringLiteral("more"));
        EXPECT_TRUE(wholeText(view) == text.mid(cut) + "more") << cut;
    }
    NewEditField view;
    QTextCursor cursor(view.document());
    NewEditField::insertGrouped(cursor, text);
    QString expected = text;
    for (int i = 0; i < 6; ++i) {
        view.removeLastCharacter();
        expected.chop(1);
        EXPECT_TRUE(wholeText(view) == expected) << i;
        EXPECT_EQ(view.textLength(), expected.size()) << i;
    }
    cursor.movePosition(QTextCursor::End);
    NewEditField::insertGrouped(cursor, QStringLiteral("\nnext"));
    EXPECT_TRUE(wholeText(view) == expected + "\nnext");
}

// A third click selects the whole of a long line, over the paragraphs it was cut into.
TEST(NewEditField, ThirdClickSelectsAWholeLongLine)
{
    NewEditField view;
    view.setLineWrapMode(QPlainTextEdit::NoWrap);
    view.resize(400, 300);
    const QString line = run(10000);
    QTextCursor cursor(view.document());
    NewEditField::insertGrouped(cursor, "before\n" + line + "\nafter\n");
    showAndWait(&view);
    // The line's second paragraph is drawn as the third line.
    const int lineHeight = view.fontMetrics().lineSpacing();
    const QPoint third(10, int(lineHeight * 2.5) + int(view.document()->documentMargin()));
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, third);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, third);
    EXPECT_TRUE(view.selectedPlainText() == line + "\n");
}

// Text that keeps coming, the view scrolled to its end each time: the end is in view and the
// scroll bar's thumb stands at the bottom, counting every line, also once the text area has laid
// out and painted what it shows (wrapped paragraphs counted by their breaks until then).
TEST(NewEditField, ScrollToEndShowsTheEndWithTheThumbAtTheBottom)
{
    const struct
    {
        const char *name;
        QPlainTextEdit::LineWrapMode wrap;
        QString piece;
    } cases[] = {
        {"long lines wrapped", QPlainTextEdit::WidgetWidth, QString(3000, u'w') + "\n"},
        {"one line wrapped", QPlainTextEdit::WidgetWidth, QString(3000, u'w')},
        {"short lines wrapped", QPlainTextEdit::WidgetWidth, numberedLines(40)},
        {"a few lines at a time", QPlainTextEdit::WidgetWidth, numberedLines(5)},
        {"long lines unwrapped", QPlainTextEdit::NoWrap, QString(3000, u'w') + "\n"},
        {"short lines unwrapped", QPlainTextEdit::NoWrap, numberedLines(40)},
    };
    for (const auto &c : cases) {
        NewEditField view;
        view.setLineWrapMode(c.wrap);
        view.resize(400, 300);
        showAndWait(&view);
        QScrollBar *bar = view.verticalScrollBar();
        for (int piece = 0; piece < 8; ++piece) {
            SCOPED_TRACE(std::string(c.name) + ", piece " + std::to_string(piece));
            QTextCursor cursor(view.document());
            cursor.movePosition(QTextCursor::End);
            NewEditField::insertGrouped(cursor, c.piece);
            view.scrollToEnd();
            // What comes after the call: the scroll bar's own layout, then the paint.
            QCoreApplication::sendPostedEvents();
            view.viewport()->repaint();
            EXPECT_EQ(view.textCursor().position(), view.document()->characterCount() - 1);
            EXPECT_TRUE(view.viewport()->rect().contains(view.cursorRect()));
            EXPECT_EQ(bar->value(), bar->maximum());
            EXPECT_GE(bar->maximum() + bar->pageStep(), view.document()->lineCount());
        }
    }
}
