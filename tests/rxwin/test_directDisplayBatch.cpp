// A large received batch in the direct display: only the text the trim leaves reaches the view,
// and the view ends exactly as if the batch had arrived block by block at the slice size.
#include "ReceiveWindowHarness.h"

#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "receive/CircularStringBuffer.h"
#include "receive/KeywordFormatSet.h"
#include "receive/ReceiveRules.h"
#include "terminal/DirectDisplay.h"
#include "terminal/window/ReceiveState.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/WindowReceive.h"
#include "terminal/window/winTerm.h"

#include <QColor>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Lines with CR LF ends, colour sequences and multi-byte characters at shifting places, so that
// slice edges fall inside each of them somewhere.
QByteArray mixedText(qsizetype size)
{
    static const QByteArray parts[] = {
        "plain words ", "\x1b[31mred\x1b[0m ", "\xe2\x82\xac ", "\r\n", "\x1b[1;32mbold green ",
        "err ",         "\x1b[0m\n",           "tab\there "};
    QByteArray out;
    for (int i = 0; out.size() < size; ++i)
        out += parts[(i * 5 + i / 7) % 8];
    out.truncate(size);
    return out;
}

// The view's text with each character's look, so that two views compare as the user sees them.
QString describe(const QTextDocument *document)
{
    QString out;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QString look = QStringLiteral("{%1,%2,%3,%4}")
                                     .arg(format.foreground().color().name())
                                     .arg(format.fontWeight())
                                     .arg(format.fontItalic())
                                     .arg(format.fontUnderline());
            // A line end inside a paragraph or between two shows alike, with no look of its own.
            for (const QChar ch : fragment.text())
                out += ch == QChar::LineSeparator ? QStringLiteral("\n") : ch + look;
        }
        out += u'\n';
    }
    return out;
}

struct BatchCase
{
    const char *name;
    std::function<void(winTerm &)> setUp;
    qsizetype areaBefore; // characters the view shows before the batch
    qsizetype batch;
};

class DirectBatch : public testing::TestWithParam<BatchCase>
{
};

TEST_P(DirectBatch, EndsAsTheSameBytesBlockByBlock)
{
    ReceiveWindowHarness h;
    winTerm *batched = h.window();
    winTerm *slow = h.factory().open();
    const QByteArray before = mixedText(GetParam().areaBefore + 7).mid(7);
    const QByteArray data = mixedText(GetParam().batch);
    for (winTerm *w : {batched, slow}) {
        w->core().settings().receive.DirectRXtoTextDisplay = true;
        w->core().settings().receive.RXBufferSize = 5000;
        GetParam().setUp(*w);
        if (!before.isEmpty())
            w->dataViews().AppendTextData(before);
        if (w->dataViews().txtData()->document()->characterCount() < 3100)
            continue;
        QTextCursor selection(w->dataViews().txtData()->document());
        selection.setPosition(3000);
        selection.setPosition(3010, QTextCursor::KeepAnchor);
        w->dataViews().txtData()->setTextCursor(selection);
    }
    appendReceivedText(*batched, data);
    const qsizetype slice =
        ReceiveRules::directDisplaySlice(slow->core().settings().receive.RXBufferSize);
    for (qsizetype at = 0; at < data.size(); at += slice)
        slow->dataViews().AppendTextData(data.mid(at, slice));
    // The state carried on (a split character, a split sequence, the colour) is the same too.
    for (winTerm *w : {batched, slow})
        w->dataViews().AppendTextData("\x82\xac\x1b[4mend");
    const NewEditField *a = batched->dataViews().txtData();
    const NewEditField *b = slow->dataViews().txtData();
    EXPECT_LT(a->document()->characterCount(), 2 * 5000 + slice);
    EXPECT_EQ(a->toPlainText().toStdString(), b->toPlainText().toStdString());
    EXPECT_EQ(describe(a->document()).toStdString(), describe(b->document()).toStdString());
    EXPECT_EQ(a->textCursor().selectedText(), b->textCursor().selectedText());
    EXPECT_EQ(a->textCursor().selectionStart(), b->textCursor().selectionStart());
    EXPECT_EQ(a->textCursor().selectionEnd(), b->textCursor().selectionEnd());
    // Both end scrolled alike: to the end, or to a selection kept (the bar counts the lines the
    // layout has not reached roughly, so its values may differ).
    const auto atEnd = [](const winTerm *w) {
        const QScrollBar *bar = w->dataViews().txtData()->verticalScrollBar();
        return bar->value() == bar->maximum();
    };
    EXPECT_EQ(atEnd(batched), atEnd(slow));
    for (winTerm *w : {batched, slow})
        EXPECT_EQ(w->dataViews().viewScroll().LastScrollPos(),
                  w->dataViews().txtData()->verticalScrollBar()->maximum());
}

INSTANTIATE_TEST_SUITE_P(
    Table, DirectBatch,
    testing::Values(
        BatchCase{"Plain", [](winTerm &) {}, 0, 100000},
        BatchCase{"Ansi", [](winTerm &w) { w.core().settings().rules.HandleANSIFormatting = true; },
                  0, 100003},
        BatchCase{"AnsiAfterText",
                  [](winTerm &w) { w.core().settings().rules.HandleANSIFormatting = true; }, 7000,
                  60003},
        // The area's text and the selection in it stay; then the area's front is cut.
        BatchCase{"AreaAndSelectionKept",
                  [](winTerm &w) { w.core().settings().rules.HandleANSIFormatting = true; }, 5000,
                  6000},
        BatchCase{"AreaPartlyKept",
                  [](winTerm &w) { w.core().settings().rules.HandleANSIFormatting = true; }, 9000,
                  6000},
        BatchCase{"Keywords",
                  [](winTerm &w) {
                      w.core().settings().rules.HandleANSIFormatting = true;
                      w.core().settings().receive.UseKeywordFormatting = true;
                      KeywordFormatSet rule;
                      rule.Text = "err";
                      rule.TextColor = QColor(200, 0, 0);
                      rule.Bold = true;
                      w.core().settings().receive.KeywordFormats = {rule};
                  },
                  3000, 50000},
        BatchCase{"CharacterRules",
                  [](winTerm &w) {
                      w.core().settings().rules.FormatTABtext = true;
                      w.core().settings().rules.CombineCR = true;
                      w.core().settings().rules.FilterASCIIescapeSequences = true;
                  },
                  0, 70000}),
    [](const testing::TestParamInfo<BatchCase> &info) { return info.param.name; });

TEST(DirectBatch, ReceivedFloodReachesCountersAndBufferWhole)
{
    ReceiveWindowHarness h;
    winTerm *w = h.window();
    w->core().settings().receive.DirectRXtoTextDisplay = true;
    w->core().settings().receive.RXBufferSize = 10000;
    w->core().RXBuffer()->SetSize(10000);
    QByteArray data;
    for (int i = 0; data.size() < (1 << 20); ++i)
        data += QByteArray::number(i).rightJustified(6, '0') + " received line\n";
    w->receive().Receive("a small batch\n");
    EXPECT_FALSE(w->receive().receiveState().releaseAfterFlood.isActive());
    w->receive().Receive(data);
    // The memory the flood's batches leave free goes back after the flood.
    EXPECT_TRUE(w->receive().receiveState().releaseAfterFlood.isActive());
    EXPECT_EQ(w->core().counters().ByteCountRX, quint64(data.size() + 14));
    EXPECT_EQ(w->core().RXBuffer()->Data(), data.right(10000));
    // The view holds what the trim leaves, the newest text, not the whole megabyte.
    const QString shown = h.shownText();
    EXPECT_GE(shown.size(), 10000);
    EXPECT_LT(shown.size(), 2 * 10000);
    EXPECT_EQ(shown, QString::fromLatin1(data.right(shown.size())));
}

} // namespace
