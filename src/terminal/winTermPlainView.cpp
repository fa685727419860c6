// The view dispatch and the plain-text view: a full redraw from the whole ring buffer, or the
// direct display that appends each block and trims the area in large steps.
#include "terminal/winTerm.h"

#include "app/App.h"
#include "controls/NewEditField.h"
#include "terminal/HexView.h"
#include "terminal/ReceiveState.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/receive/KeywordMatcher.h"
#include "terminal/receive/ReceiveRules.h"
#include "terminal/receive/SpecialCharacterRules.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCodec>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Weight, slant and underline are set even when a style has them off, so a plain run states its
// look in full.
QTextCharFormat formatFor(const AnsiStyle &style)
{
    QTextCharFormat format;
    format.setForeground(QColor::fromRgb(style.color));
    format.setFontWeight(style.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(style.italic);
    format.setFontUnderline(style.underline);
    return format;
}

// Inserts all runs at the end of the document through a cursor of its own. The edit block makes
// them one change, so the area need not lay itself out after each run.
void appendRuns(QTextEdit *area, const QList<AnsiStyleRun> &runs)
{
    QTextCursor cursor(area->document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    for (const AnsiStyleRun &run : runs)
        cursor.insertText(run.text, formatFor(run.style));
    cursor.endEditBlock();
}

// No format is given, so Qt inserts the text in the character format found at the end of the
// document. A keyword highlight on the last word would run on into the new text, which is why
// AppendTextData resets the formatting before it matches again.
void appendPlain(QTextEdit *area, const QString &text)
{
    QTextCursor cursor(area->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

qsizetype characterCount(const QTextEdit *area)
{
    // The document counts one closing paragraph separator more than the text holds.
    return qMax(0, area->document()->characterCount() - 1);
}

} // namespace

// The display code asks for the area on each call, so a change of WrapPlainText sends the next
// redraw or append to the other one.
NewEditField *winTerm::txtData() const
{
    return WrapPlainText ? txtDataWrap() : txtDataNoWrap();
}

// Sets the colours only and leaves LastStyleRun alone, so a styler kept between blocks can be
// prepared again. Without an App the styler keeps the palette it has.
static void prepareStyler(const winTerm &w, AnsiStyler &styler)
{
    const QRgb system = w.palette().color(QPalette::Text).rgb();
    styler.defaultColor = AnsiStyler::defaultTextColor(w.TextFontColor.rgb(), system);
    styler.LocalEchoColor = w.LocalEchoColor.rgb();
    if (const App *app = App::instance())
        styler.palette = app->ANSIcolors;
}

// An empty name, or one Qt has no codec for, falls back to UTF-8, so callers use the result
// without a null check.
static QTextCodec *codecFor(const QString &name)
{
    QTextCodec *codec = name.isEmpty() ? nullptr : QTextCodec::codecForName(name.toLatin1());
    return codec ? codec : QTextCodec::codecForName("UTF-8");
}

void winTerm::DisplayData(const QByteArray &text)
{
    if (!DisplayON)
        return;
    // Bytes dropped from the front of the buffer move the selection by the same amount. The count
    // is then zeroed so that the next call does not move it again; while paused it is left
    // standing.
    if (!PauseDisplay() && RXBuffer && RXBuffer->Overflow() > 0) {
        const auto moved = ReceiveRules::shiftSelection({HexCharClicked[0], HexCharClicked[1]},
                                                        RXBuffer->Overflow());
        HexCharClicked = {int(moved.first), int(moved.last)};
        RXBuffer->SetOverflow(0);
    }
    // A paused window keeps what it shows, except in the chart mode, which still gets its update.
    if (PauseDisplay() && ViewerMode != 2)
        return;
    switch (ViewerMode) {
    case 0:
        DisplayPlain(text);
        break;
    case 1:
        DisplayHex(text);
        break;
    case 2:
        figData()->update(); // the chart part draws from the text
        break;
    case 3:
        DisplayRaster(text);
        break;
    default:
        break;
    }
}

void winTerm::DisplayHex(const QByteArray &text)
{
    HexView *list = listData();
    if (const App *app = App::instance(); app && !app->NonPrintChar.isEmpty())
        list->placeholder = app->NonPrintChar.at(0);
    list->setData(text);
    numHexChars = list->bytesPerRow();
    // Read after the data is in place; DoPauseDisplay scrolls relative to this position.
    LastScrollPos = list->verticalScrollBar()->value();
}

// Rebuilds the area from the text passed in: special characters are handled on the bytes, the
// result is decoded, and only then is it styled. The selection is noted first as start and length,
// because clearing the area loses it.
void winTerm::DisplayPlain(const QByteArray &text)
{
    NewEditField *area = txtData();
    const QByteArray t = ReceiveState::displayRules(*this).SpecialCharacterHandling(text, false);
    const QTextCursor before = area->textCursor();
    const int s0 = before.selectionStart();
    const int s1 = before.selectionEnd() - s0;
    QTextCodec *codec = codecFor(PlainTextEncoding);
    area->clear();
    if (HandleANSIFormatting) {
        // A redraw starts with a new styler, since a style left from earlier blocks must not
        // colour the beginning of the buffer.
        AnsiStyler styler;
        prepareStyler(*this, styler);
        appendRuns(area, styler.StyleTextData(codec->toUnicode(t), false));
        // Blocks appended after the redraw go on in the style the buffer ends with.
        receiveState().styler.LastStyleRun = styler.LastStyleRun;
    } else {
        area->setPlainText(codec->toUnicode(t));
    }
    ScrollTextArea();
    // An empty view keeps its -1 mark: it neither pauses nor resumes, as after a clear.
    if (!area->document()->isEmpty())
        LastScrollPos = PreviousScrollPos = area->verticalScrollBar()->value();
    // Matching covers only the visible part, so it has to follow the scroll to the end. The second
    // scroll is there because bold text can change the line layout and so the scroll range.
    if (UseKeywordFormatting) {
        CurScrollPos = LastScrollPos;
        ApplyKeywordFormatting();
        RefreshDisplay = true;
        ScrollTextArea();
    }
    // Restored last, as ScrollTextArea moves the cursor to the end. Both ends are clamped to the
    // new text: start 10 and length 5 in a text of 12 characters selects 10 to 12.
    if (s1 > 0) {
        QTextCursor cursor(area->document());
        cursor.setPosition(qMin(s0, int(characterCount(area))));
        cursor.setPosition(qMin(s0 + s1, int(characterCount(area))), QTextCursor::KeepAnchor);
        area->setTextCursor(cursor);
    }
}

void winTerm::AppendTextData(const QByteArray &text)
{
    NewEditField *area = txtData();
    ReceiveState &state = receiveState();
    // The decoder lives on between blocks and is replaced only when the encoding name changes,
    // which also discards any state the old one held.
    if (state.encodingName != PlainTextEncoding) {
        state.decoder = std::make_unique<ReceiveDecoder>(codecFor(PlainTextEncoding));
        state.encodingName = PlainTextEncoding;
    }
    const QByteArray whole = HandleANSIFormatting ? state.holdBack.take(text) : text;
    const QByteArray t = ReceiveState::displayRules(*this).SpecialCharacterHandling(whole, false);
    const QString decoded = state.decoder->decode(t);
    const QTextCursor before = area->textCursor();
    int s0 = before.selectionStart();
    int s1 = before.selectionEnd() - s0;
    const qsizetype length = characterCount(area);
    // The cut is worked out in characters, from the present length, the decoded size and
    // RXBufferSize, and is taken off the front before the new text goes in.
    const qsizetype cut = ReceiveRules::trimBeforeAppend(length, decoded.size(), RXBufferSize);
    if (cut > 0) {
        QTextCursor cursor(area->document());
        cursor.setPosition(int(cut), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        // A selection that began in the removed part is given up: with a cut of 1000 and a start
        // of 400, nothing is selected again.
        if (s0 < cut)
            s1 = 0;
    }
    // Tests the block as it arrived. Only a block that is exactly one backspace deletes a
    // character; "ab\b" takes one of the branches below.
    if (EnableBackspace && text == QByteArray(1, '\b')) {
        QTextCursor cursor(area->document());
        cursor.movePosition(QTextCursor::End);
        cursor.deletePreviousChar();
    } else if (HandleANSIFormatting) {
        // Prepared for every block so that changed colours apply from the next one, while
        // LastStyleRun carries the style across.
        prepareStyler(*this, state.styler);
        appendRuns(area, state.styler.StyleTextData(decoded, true));
    } else {
        appendPlain(area, decoded);
    }
    if (UseKeywordFormatting) {
        QTextCursor all(area->document());
        // The old text stays in the area here, unlike in a redraw, so earlier highlights are first
        // overwritten with the base look.
        all.select(QTextCursor::Document);
        QTextCharFormat base;
        base.setForeground(TextFontColor);
        base.setFontWeight(QFont::Normal);
        base.setFontItalic(false);
        base.setFontUnderline(false);
        all.mergeCharFormat(base);
        ScrollTextArea();
        ApplyKeywordFormatting();
        RefreshDisplay = true;
    }
    ScrollTextArea();
    // An empty view keeps its -1 mark: it neither pauses nor resumes, as after a clear.
    if (!area->document()->isEmpty())
        LastScrollPos = PreviousScrollPos = area->verticalScrollBar()->value();
    if (s1 > 0) {
        QTextCursor cursor(area->document());
        cursor.setPosition(s0);
        cursor.setPosition(qMin(s0 + s1, int(characterCount(area))), QTextCursor::KeepAnchor);
        area->setTextCursor(cursor);
    }
}

// Moving the cursor to the end drops any selection, so callers that want to keep one save it
// before and set it again afterwards.
void winTerm::ScrollTextArea()
{
    NewEditField *area = txtData();
    QTextCursor cursor(area->document());
    cursor.movePosition(QTextCursor::End);
    area->setTextCursor(cursor);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
}

void winTerm::DoClear()
{
    if (RXBuffer)
        RXBuffer->Initialize();
    LocalEchoIsActive = false;
    // A pair of -1 means no selection; ApplySelection tests for it.
    HexCharClicked = {-1, -1};
    receiveState().reset();
    // With the display off, the buffer and the receive state are still cleared, but the view, zoom
    // and pause are left as they are.
    if (!DisplayON)
        return;
    GraphZoomLevelX = GraphZoomLevelY = 1;
    DoRefresh();
    DoPauseDisplay(false);
    // Has to come after the redraws, since DisplayHex writes LastScrollPos each time and would
    // replace the mark.
    if (const App *app = App::instance(); app && app->Pref_SmartPause)
        LastScrollPos = -1;
}

// Formats only matches in the visible part, found by mapping two corners of the viewport to text
// positions. Callers scroll first so that this is the part they mean.
void winTerm::ApplyKeywordFormatting()
{
    NewEditField *area = txtData();
    const QRect visible = area->viewport()->rect();
    const int first = area->cursorForPosition(visible.topLeft()).position();
    const int last = area->cursorForPosition(visible.bottomRight()).position();
    if (first >= last)
        return;
    // Positions in this string equal cursor positions in the document, so the ranges found can be
    // used directly below.
    const QString text = area->toPlainText();
    const QList<KeywordRange> ranges =
        KeywordMatcher::findRanges(text, first, last, KeywordFormats);
    QTextCursor cursor(area->document());
    for (const KeywordRange &range : ranges) {
        const KeywordFormatSet &rule = KeywordFormats.at(range.rule);
        QTextCharFormat format;
        format.setForeground(rule.TextColor);
        format.setFontWeight(rule.Bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(rule.Italic);
        format.setFontUnderline(rule.Underline);
        cursor.setPosition(int(range.start));
        cursor.setPosition(int(range.start + range.length), QTextCursor::KeepAnchor);
        // Merging changes only the four properties set above. Where two ranges overlap, the later
        // one in the list wins.
        cursor.mergeCharFormat(format);
    }
}
