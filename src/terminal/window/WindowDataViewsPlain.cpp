// The view dispatch and the plain-text view: a full redraw from the whole ring buffer, or the
// direct display that appends each block and trims the area in large steps.
#include "terminal/DirectDisplay.h"
#include "terminal/window/WindowDataViews.h"

#include "terminal/window/WindowChart.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowReceive.h"
#include "terminal/window/winTerm.h"

#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "receive/CircularStringBuffer.h"
#include "receive/DirectTrimPlan.h"
#include "receive/KeywordFormatSet.h"
#include "receive/KeywordMatcher.h"
#include "receive/ReceiveRules.h"
#include "receive/SpecialCharacterRules.h"
#include "receive/ViewTextDiff.h"
#include "stores/AppState.h"
#include "stores/EncodingsStore.h"
#include "terminal/HexView.h"
#include "terminal/window/ReceiveState.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QScrollBar>
#include <QTextCodec>
#include <QTextCursor>
#include <QTextDocument>

#include <deque>

namespace {

QTextCharFormat formatFor(const AnsiStyle &style)
{
    QTextCharFormat format;
    format.setForeground(QColor::fromRgb(style.color));
    format.setFontWeight(style.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(style.italic);
    format.setFontUnderline(style.underline);
    return format;
}

quint64 styleKey(const AnsiStyle &style)
{
    return quint64(style.color) | quint64(style.bold) << 32 | quint64(style.italic) << 33 |
           quint64(style.underline) << 34 | quint64(style.hidden) << 35;
}

// Received text uses its styles over and over (a 256-colour chart has hundreds): keep their
// formats at hand. A format returned stays valid until the next call.
class FormatCache
{
public:
    const QTextCharFormat &operator()(const AnsiStyle &style)
    {
        const quint64 key = styleKey(style);
        if (const auto found = m_formats.constFind(key); found != m_formats.constEnd())
            return *found;
        if (m_formats.size() >= 4096)
            m_formats.clear();
        return *m_formats.insert(key, formatFor(style));
    }

private:
    QHash<quint64, QTextCharFormat> m_formats;
};

// One edit for all runs, so the view hears of one change and lays out only what it shows.
void appendSpans(QPlainTextEdit *area, const QString &text, const QList<AnsiStyleSpan> &spans)
{
    FormatCache formats;
    QTextCursor cursor(area->document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    for (const AnsiStyleSpan &span : spans)
        NewEditField::insertGrouped(cursor, QStringView(text).sliced(span.start, span.length),
                                    &formats(span.style));
    cursor.endEditBlock();
}

void appendPlain(QPlainTextEdit *area, const QString &text)
{
    QTextCursor cursor(area->document());
    cursor.movePosition(QTextCursor::End);
    NewEditField::insertGrouped(cursor, text);
}

// Characters a text adds to the document, which holds each CR LF of it as one.
qsizetype documentLength(QStringView text)
{
    return text.size() - ViewTextDiff::crLfPairs(text);
}

// One appended block as the direct display puts it into the area: its runs go in one by one,
// each CR LF inside a run counting as one character.
struct ShownPiece
{
    QString text;
    QList<AnsiStyleSpan> spans;
    bool plain = true;
    qsizetype shown = 0;

    template<typename Run>
    void forEachRun(Run run) const
    {
        if (plain) {
            run(qsizetype(0), text.size());
            return;
        }
        for (const AnsiStyleSpan &span : spans)
            run(span.start, span.length);
    }

    qsizetype shownLength() const
    {
        qsizetype n = 0;
        forEachRun([&](qsizetype start, qsizetype length) {
            n += documentLength(QStringView(text).sliced(start, length));
        });
        return n;
    }

    // The text position after the first count characters the piece puts into the area.
    qsizetype positionAfter(qsizetype count) const
    {
        qsizetype at = 0;
        forEachRun([&](qsizetype start, qsizetype length) {
            if (count == 0)
                return;
            at = start;
            for (const qsizetype end = start + length; count > 0 && at < end; --count)
                at += text[at] == u'\r' && at + 1 < end && text[at + 1] == u'\n' ? 2 : 1;
        });
        return count > 0 ? text.size() : at;
    }
};

// The view holds each CR LF of text as one character: positions in text, taken in increasing
// order, as positions of the view's text.
class ViewPositions
{
public:
    explicit ViewPositions(QStringView text)
        : m_text(text)
    {}
    int operator()(qsizetype at)
    {
        if (m_counted > 0 && m_counted < at && m_text[m_counted - 1] == u'\r' &&
            m_text[m_counted] == u'\n')
            ++m_pairs;
        m_pairs += ViewTextDiff::crLfPairs(m_text.sliced(m_counted, at - m_counted));
        m_counted = at;
        return int(at - m_pairs);
    }

private:
    QStringView m_text;
    qsizetype m_counted = 0;
    qsizetype m_pairs = 0;
};

// Fills an empty view with coloured text: the text goes in whole in its commonest style, and
// the ranges of the other styles come back to be set over it. Inserting run by run would cost
// the document a fragment per run in one go (a megabyte of coloured lines takes 80 ms).
QList<NewEditField::Format> fillStyled(NewEditField *area, const QString &text,
                                       const QList<AnsiStyleSpan> &spans, FormatCache &formats)
{
    // Text with many colours (a 256-colour chart) has many styles: count them by a key.
    QHash<quint64, qsizetype> lengths;
    AnsiStyle base;
    qsizetype longest = -1;
    for (const AnsiStyleSpan &span : spans) {
        const qsizetype length = lengths[styleKey(span.style)] += span.length;
        if (length > longest) {
            longest = length;
            base = span.style;
        }
    }
    QTextCursor cursor(area->document());
    cursor.movePosition(QTextCursor::End);
    NewEditField::insertGrouped(cursor, text, &formats(base));
    QList<NewEditField::Format> ranges;
    ranges.reserve(spans.size());
    ViewPositions position(text);
    for (const AnsiStyleSpan &span : spans) {
        if (span.style == base || span.length <= 0)
            continue;
        const int start = position(span.start);
        const int end = position(span.start + span.length);
        ranges.append({start, end - start, formats(span.style)});
    }
    return ranges;
}

// Inserts text from position from to position to at the cursor, in the styles of its spans.
void insertSpans(QTextCursor &cursor, const QString &text, const QList<AnsiStyleSpan> &spans,
                 qsizetype from, qsizetype to, bool plain, FormatCache &formats)
{
    if (plain) {
        NewEditField::insertGrouped(cursor, QStringView(text).sliced(from, to - from));
        return;
    }
    for (const AnsiStyleSpan &span : spans) {
        const qsizetype start = qMax(span.start, from);
        const qsizetype end = qMin(span.start + span.length, to);
        if (start < end)
            NewEditField::insertGrouped(cursor, QStringView(text).sliced(start, end - start),
                                        &formats(span.style));
    }
}

// Sets the styles of text's spans on the view's first characters, up to text position end.
void restyle(NewEditField *area, QStringView text, const QList<AnsiStyleSpan> &spans, qsizetype end,
             FormatCache &formats)
{
    ViewPositions position(text);
    QList<NewEditField::Format> ranges;
    for (const AnsiStyleSpan &span : spans) {
        if (span.start >= end)
            break;
        const int start = position(span.start);
        ranges.append(
            {start, position(qMin(span.start + span.length, end)) - start, formats(span.style)});
    }
    area->setTextFormats(ranges);
}

// The full redraw as an edit of what the view shows, where that gives the same text and styles.
bool redrawByEdit(NewEditField *area, ReceiveState &state, const QString &text,
                  const QList<AnsiStyleSpan> &spans, bool plain)
{
    if (!state.redrawValid || state.redrawDocument != area->document() ||
        state.redrawPlain != plain)
        return false;
    const auto edit =
        ViewTextDiff::frontDropAndAppend(state.redrawText, state.redrawSpans, text, spans, plain);
    if (!edit)
        return false;
    // Styled text that is mostly new (a flood that replaces the buffer between redraws) goes in
    // faster as a fill, whose styles off the screen wait, than run by run.
    if (!plain && (edit->prefix + text.size() - edit->appendFrom) * 2 > text.size())
        return false;
    QTextCursor cursor(area->document());
    cursor.beginEditBlock();
    FormatCache formats;
    int removed = 0;
    if (edit->dropped > 0) {
        const QStringView dropped = QStringView(state.redrawText).first(edit->dropped);
        removed = int(edit->dropped - ViewTextDiff::crLfPairs(dropped));
        area->removeFront(removed);
    }
    int inserted = 0;
    if (edit->prefix > 0) {
        const qsizetype before = area->textLength();
        insertSpans(cursor, text, spans, 0, edit->prefix, plain, formats);
        inserted = int(area->textLength() - before);
    }
    // Ranges still waiting for their style follow their text; the restyled front gets its own.
    area->moveDeferredFormats(removed, inserted,
                              edit->restyleTo > 0 ? ViewPositions(text)(edit->restyleTo) : 0);
    if (edit->restyleTo > 0)
        restyle(area, text, spans, edit->restyleTo, formats);
    cursor.movePosition(QTextCursor::End);
    insertSpans(cursor, text, spans, edit->appendFrom, text.size(), plain, formats);
    cursor.endEditBlock();
    return true;
}

// The last blocks of a batch the direct display shows, kept as text and style runs until the
// batch is through; earlier ones are let go as soon as the trim would have cut them.
class ShownTail
{
public:
    // Keeps a block; gives the characters it puts into the area.
    qsizetype add(const QString &text, const QList<AnsiStyleSpan> &spans, bool plain)
    {
        ShownPiece piece{text, spans, plain, 0};
        piece.shown = piece.shownLength();
        m_shown += piece.shown;
        m_pieces.push_back(std::move(piece));
        return m_pieces.back().shown;
    }

    // Lets go of the blocks that lie wholly before the last count characters.
    void keepLast(qsizetype count)
    {
        while (!m_pieces.empty() && m_shown - m_pieces.front().shown >= count) {
            m_shown -= m_pieces.front().shown;
            m_pieces.pop_front();
        }
    }

    // Appends the last count characters to the area, as appending the blocks one by one would.
    void insertInto(QPlainTextEdit *area, qsizetype count)
    {
        keepLast(count);
        QTextCursor cursor(area->document());
        cursor.movePosition(QTextCursor::End);
        cursor.beginEditBlock();
        FormatCache formats;
        qsizetype skip = m_shown - count;
        for (const ShownPiece &piece : m_pieces) {
            const qsizetype from = skip > 0 ? piece.positionAfter(skip) : 0;
            skip = 0;
            insertSpans(cursor, piece.text, piece.spans, from, piece.text.size(), piece.plain,
                        formats);
        }
        cursor.endEditBlock();
    }

private:
    std::deque<ShownPiece> m_pieces;
    qsizetype m_shown = 0;
};

void watchRedraw(QObject *window, const std::shared_ptr<ReceiveState> &shared, NewEditField *area)
{
    ReceiveState &state = *shared;
    const QTextDocument *document = area->document();
    if (state.redrawDocument == document)
        return;
    QObject::disconnect(state.redrawWatch);
    state.redrawDocument = document;
    // Any edit but the redraw's own (appends, keyword styles, typing) ends the record; the
    // redraw marks it valid again after its edit. The styles a redraw leaves to set later are
    // its own.
    const std::weak_ptr<ReceiveState> weak = shared;
    const QPointer<NewEditField> view = area;
    state.redrawWatch =
        QObject::connect(document, &QTextDocument::contentsChange, window, [weak, view] {
            if (view && view->settingDeferredFormats())
                return;
            if (const auto alive = weak.lock())
                alive->redrawValid = false;
        });
}

// The user's selection as positions of the view's text; nothing when none.
struct TextSelection
{
    qsizetype start = 0;
    qsizetype length = 0;

    explicit TextSelection(const NewEditField *area)
    {
        const NewEditField::TextRange range = area->selectedRange();
        if (range.end > range.start) {
            start = range.start;
            length = range.end - range.start;
        }
    }
};

// Selects length characters of the view's text from start again, as far as the text reaches.
void selectAgain(NewEditField *area, qsizetype start, qsizetype length)
{
    if (length > 0)
        area->selectText(start, start + length);
}

} // namespace

NewEditField *WindowDataViews::txtData() const
{
    return w.core().settings().view.WrapPlainText ? w.txtDataWrap() : w.txtDataNoWrap();
}

static void prepareStyler(const winTerm &w, AnsiStyler &styler)
{
    const QRgb system = w.palette().color(QPalette::Text).rgb();
    styler.defaultColor =
        AnsiStyler::defaultTextColor(w.core().settings().view.TextFontColor.rgb(), system);
    styler.LocalEchoColor = w.core().settings().view.LocalEchoColor.rgb();
    if (const AppState *app = AppState::instance())
        styler.palette = app->ANSIcolors;
}

static QTextCodec *codecFor(const QString &name)
{
    // The application's table of named encodings; a name it lacks reads as its first entry.
    static const EncodingsStore fallback;
    const AppState *app = AppState::instance();
    const EncodingsStore &table = app && app->mEncodingsStore ? *app->mEncodingsStore : fallback;
    return table.GetEncodingFromName(name);
}

void WindowDataViews::DisplayData(const QByteArray &text)
{
    if (!mDisplayOn)
        return;
    if (!w.PauseDisplay() && w.core().RXBuffer() && w.core().RXBuffer()->Overflow() > 0) {
        // The bytes under the selection moved to the front by as many as were dropped: so does
        // the selection, in the plain text too, before the redraw remembers it.
        const auto moved = ReceiveRules::shiftSelection(
            {mHexView.HexCharClicked()[0], mHexView.HexCharClicked()[1]},
            w.core().RXBuffer()->Overflow());
        w.core().RXBuffer()->SetOverflow(0);
        ApplySelection(int(moved.first), int(moved.last));
    }
    if (w.PauseDisplay() && w.core().settings().view.ViewerMode != 2)
        return;
    switch (w.core().settings().view.ViewerMode) {
    case 0:
        DisplayPlain(text);
        break;
    case 1:
        DisplayHex(text);
        break;
    case 2:
        w.chart().DisplayChart(text, w.PauseDisplay());
        break;
    case 3:
        DisplayRaster(text);
        break;
    default:
        break;
    }
}

void WindowDataViews::DisplayHex(const QByteArray &text)
{
    HexView *list = w.listData();
    if (const AppState *app = AppState::instance(); app && !app->NonPrintChar.isEmpty())
        list->placeholder = app->NonPrintChar.at(0);
    list->setData(text);
    mHexView.setNumHexChars(list->bytesPerRow());
    mScroll.setLastScrollPos(list->verticalScrollBar()->value());
}

void WindowDataViews::DisplayPlain(const QByteArray &text)
{
    NewEditField *area = txtData();
    ReceiveState &state = w.receive().receiveState();
    ReceiveState::displayRules(w).SpecialCharacterHandling(text, false, state.shownBytes);
    const TextSelection before(area);
    // The same decoding as the direct display's, so both show the same text for the same bytes.
    QString shown = ReceiveDecoder(codecFor(w.core().settings().receive.PlainTextEncoding))
                        .decode(state.shownBytes);
    QList<AnsiStyleSpan> spans;
    if (w.core().settings().rules.HandleANSIFormatting) {
        AnsiStyler styler;
        prepareStyler(w, styler);
        styler.StyleTextInPlace(shown, false, spans);
        // Blocks appended after the redraw go on in the style the buffer ends with.
        state.styler.LastStyleRun = styler.LastStyleRun;
    }
    QList<NewEditField::Format> later;
    if (!redrawByEdit(area, state, shown, spans, !w.core().settings().rules.HandleANSIFormatting)) {
        area->dropDeferredFormats();
        area->clear();
        FormatCache formats;
        if (w.core().settings().rules.HandleANSIFormatting)
            later = fillStyled(area, shown, spans, formats);
        else
            appendPlain(area, shown);
    }
    watchRedraw(&w, w.receive().sharedReceiveState(), area);
    state.redrawText = std::move(shown);
    state.redrawSpans = std::move(spans);
    state.redrawPlain = !w.core().settings().rules.HandleANSIFormatting;
    state.redrawValid = true;
    ScrollTextArea();
    if (!later.isEmpty()) {
        // The styles in view and a stretch above are set now, the rest after returning (the
        // view sets those that scroll into view first).
        const int nowFrom = int(area->isVisible() ? area->textPositionAt(QPoint(0, 0)) - 4096
                                                  : area->textLength() - 16384);
        area->deferFormats(std::move(later), nowFrom);
    }
    // An empty view keeps its -1 mark: it neither pauses nor resumes, as after a clear.
    if (!area->document()->isEmpty())
        mScroll.setNewest(area->verticalScrollBar()->value());
    if (w.core().settings().receive.UseKeywordFormatting) {
        mScroll.setCurScrollPos(mScroll.LastScrollPos());
        ApplyKeywordFormatting();
        w.core().flags().RefreshDisplay = true;
        w.connection().wakeTick();
        ScrollTextArea();
    }
    selectAgain(area, before.start, before.length);
}

// The direct display's work before it touches the area: the decoder for the window's encoding,
// and no styles left waiting (the keyword pass sets every style anew).
static void prepareAppend(winTerm &w, ReceiveState &state, NewEditField *area)
{
    if (state.encodingName != w.core().settings().receive.PlainTextEncoding) {
        state.decoder = std::make_unique<ReceiveDecoder>(
            codecFor(w.core().settings().receive.PlainTextEncoding));
        state.encodingName = w.core().settings().receive.PlainTextEncoding;
    }
    if (w.core().settings().receive.UseKeywordFormatting)
        area->dropDeferredFormats();
}

// Bytes through the escape hold-back, the character rules and the decoder, into the state's
// text. Its length before styling is what the trim counts.
static QString &decodeForView(winTerm &w, ReceiveState &state, const QByteArray &bytes)
{
    const QByteArray whole =
        w.core().settings().rules.HandleANSIFormatting ? state.holdBack.take(bytes) : bytes;
    ReceiveState::displayRules(w).SpecialCharacterHandling(whole, false, state.shownBytes);
    state.decoder->decode(state.shownBytes, state.shownText);
    return state.shownText;
}

// After the text went in: the keyword pass, the scroll to the end and the user's selection.
static void finishAppend(winTerm &w, NewEditField *area, qsizetype s0, qsizetype s1)
{
    if (w.core().settings().receive.UseKeywordFormatting) {
        QTextCursor all(area->document());
        all.select(QTextCursor::Document);
        QTextCharFormat base;
        base.setForeground(w.core().settings().view.TextFontColor);
        base.setFontWeight(QFont::Normal);
        base.setFontItalic(false);
        base.setFontUnderline(false);
        all.mergeCharFormat(base);
        w.dataViews().ScrollTextArea();
        w.dataViews().ApplyKeywordFormatting();
        w.core().flags().RefreshDisplay = true;
        w.connection().wakeTick();
    }
    w.dataViews().ScrollTextArea();
    // An empty view keeps its -1 mark: it neither pauses nor resumes, as after a clear.
    if (!area->document()->isEmpty())
        w.dataViews().viewScroll().setNewest(area->verticalScrollBar()->value());
    selectAgain(area, s0, s1);
}

static void cutFront(NewEditField *area, qsizetype cut)
{
    // The waiting styles follow their text before the removal scrolls the view over them.
    area->moveDeferredFormats(int(cut), 0, 0);
    area->removeFront(cut);
}

void WindowDataViews::AppendTextData(const QByteArray &text)
{
    NewEditField *area = txtData();
    ReceiveState &state = w.receive().receiveState();
    prepareAppend(w, state, area);
    QString &decoded = decodeForView(w, state, text);
    const TextSelection before(area);
    qsizetype s1 = before.length;
    const qsizetype cut = ReceiveRules::trimBeforeAppend(area->textLength(), decoded.size(),
                                                         w.core().settings().receive.RXBufferSize);
    if (cut > 0) {
        cutFront(area, cut);
        if (before.start < cut)
            s1 = 0;
    }
    if (w.core().settings().rules.EnableBackspace && text == QByteArray(1, '\b')) {
        area->removeLastCharacter();
    } else if (w.core().settings().rules.HandleANSIFormatting) {
        prepareStyler(w, state.styler);
        state.styler.StyleTextInPlace(decoded, true, state.spans);
        appendSpans(area, decoded, state.spans);
    } else {
        appendPlain(area, decoded);
    }
    finishAppend(w, area, before.start, s1);
}

void appendReceivedText(winTerm &w, const QByteArray &text)
{
    const qsizetype slice =
        ReceiveRules::directDisplaySlice(w.core().settings().receive.RXBufferSize);
    if (text.size() <= slice) {
        w.dataViews().AppendTextData(text);
        return;
    }
    NewEditField *area = w.dataViews().txtData();
    ReceiveState &state = w.receive().receiveState();
    prepareAppend(w, state, area);
    const TextSelection before(area);
    DirectTrimPlan plan(area->textLength(), w.core().settings().receive.RXBufferSize, before.start,
                        before.length);
    ShownTail tail;
    if (w.core().settings().rules.HandleANSIFormatting)
        prepareStyler(w, state.styler);
    for (qsizetype at = 0; at < text.size();) {
        // No slice is a lone byte: a block of one backspace means something of its own.
        const qsizetype n = text.size() - at <= slice + 1 ? text.size() - at : slice;
        QString &decoded = decodeForView(w, state, text.sliced(at, n));
        const qsizetype length = decoded.size();
        if (w.core().settings().rules.HandleANSIFormatting)
            state.styler.StyleTextInPlace(decoded, true, state.spans);
        else
            state.spans.clear();
        plan.append(length, tail.add(decoded, state.spans,
                                     !w.core().settings().rules.HandleANSIFormatting));
        tail.keepLast(plan.shownOfPieces());
        at += n;
    }
    if (plan.cutFromArea() > 0)
        cutFront(area, plan.cutFromArea());
    tail.insertInto(area, plan.shownOfPieces());
    finishAppend(w, area, before.start, plan.selectionLength());
}

void WindowDataViews::ScrollTextArea()
{
    txtData()->scrollToEnd();
}

void WindowDataViews::DoClear()
{
    if (w.core().RXBuffer())
        w.core().RXBuffer()->Initialize();
    w.core().flow().LocalEchoIsActive = false;
    mHexView.clearSelection();
    w.receive().receiveState().reset();
    if (!mDisplayOn)
        return;
    w.chart().chartZoom().resetLevels();
    w.DoRefresh();
    DoPauseDisplay(false);
    if (const AppState *app = AppState::instance(); app && app->Pref_SmartPause)
        mScroll.setLastScrollPos(-1);
}

void WindowDataViews::ApplyKeywordFormatting()
{
    NewEditField *area = txtData();
    const QRect visible = area->viewport()->rect();
    const qsizetype first = area->textPositionAt(visible.topLeft());
    const qsizetype last = area->textPositionAt(visible.bottomRight());
    if (first >= last)
        return;
    const QList<KeywordFormatSet> &rules = w.core().settings().receive.KeywordFormats;
    qsizetype longest = 0;
    bool wholeLine = false;
    for (const KeywordFormatSet &rule : rules) {
        longest = qMax(longest, rule.Text.size());
        wholeLine = wholeLine || (rule.FormatLine && !rule.Text.isEmpty());
    }
    // Every match that starts in view; with a rule that styles a whole line, on to the end of the
    // last line in view with its line end, so that the line end after any such match is inside.
    qsizetype reach = qMin(area->textLength(), last + longest);
    if (wholeLine)
        reach = qMax(reach, qMin(area->textLength(), area->lineEnd(last) + 1));
    // Styles still waiting where the pass looks go in first, or they would cover its own.
    area->setDeferredFormatsIn(int(first), int(reach) + 1);
    const QList<KeywordRange> found =
        KeywordMatcher::findRanges(area->text(first, reach), 0, last - first, rules);
    QList<NewEditField::Format> ranges;
    ranges.reserve(found.size());
    for (const KeywordRange &range : found) {
        const KeywordFormatSet &rule = rules.at(range.rule);
        QTextCharFormat format;
        format.setForeground(rule.TextColor);
        format.setFontWeight(rule.Bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(rule.Italic);
        format.setFontUnderline(rule.Underline);
        ranges.append({int(first + range.start), int(range.length), format});
    }
    area->setTextFormats(ranges, true);
}
