#include "NewEditField.h"

#include <algorithm>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

namespace {

// The state of a paragraph that goes on with the line of the one before it.
constexpr int ContinuedLine = 1;

bool isLineBreak(QChar ch)
{
    // What the text cursor itself would turn into a paragraph break.
    return ch == u'\n' || ch == u'\r' || ch == QChar::ParagraphSeparator || ch == QChar(0xfdd0) ||
           ch == QChar(0xfdd1);
}

QString withLineFeeds(QString text)
{
    for (QChar &ch : text) {
        if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator)
            ch = u'\n';
        else if (ch == QChar::Nbsp)
            ch = u' ';
    }
    return text;
}

// text with its line breaks as the view holds them, for a paragraph that holds run characters
// before it: a line break as a line separator, or as a paragraph break once the paragraph holds
// blockLength characters; a line that reaches maxBlockLength characters goes on after a paragraph
// break too. cuts gets, for each paragraph break, whether it only cuts a long line.
QString groupedLines(QStringView text, qsizetype run, QList<bool> &cuts)
{
    constexpr qsizetype most = NewEditField::maxBlockLength;
    // Cuts come at most once per most characters, and one at the start.
    QString grouped(text.size() + text.size() / most + 1, Qt::Uninitialized);
    QChar *out = grouped.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar ch = text[i];
        if (!isLineBreak(ch)) {
            // Never between the halves of a surrogate pair.
            if (run >= most && !ch.isLowSurrogate()) {
                *out++ = QChar::ParagraphSeparator;
                cuts.append(true);
                run = 0;
            }
            *out++ = ch;
            ++run;
            continue;
        }
        if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        if (run >= NewEditField::blockLength) {
            *out++ = QChar::ParagraphSeparator;
            cuts.append(false);
            run = 0;
        } else {
            *out++ = QChar::LineSeparator;
            ++run;
        }
    }
    grouped.truncate(out - grouped.constData());
    return grouped;
}

// The plain layout with one addition: lines a fixed distance apart when asked. Its own layout
// spaces lines by the font; the lines are moved once laid out, as their paragraph is measured.
class LineHeightLayout : public QPlainTextDocumentLayout
{
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

    qreal fixed = 0;

    QRectF blockBoundingRect(const QTextBlock &block) const override
    {
        QRectF bounds = QPlainTextDocumentLayout::blockBoundingRect(block);
        QTextLayout *layout = block.layout();
        if (fixed <= 0 || !block.isVisible() || !layout || layout->lineCount() == 0)
            return bounds;
        for (int i = 0; i < layout->lineCount(); ++i) {
            QTextLine line = layout->lineAt(i);
            if (line.y() != i * fixed)
                line.setPosition(QPointF(line.x(), i * fixed));
        }
        const qreal margin = block.next().isValid() ? 0 : document()->documentMargin();
        bounds.setHeight(layout->lineCount() * fixed + margin);
        return bounds;
    }
};

} // namespace

NewEditField::NewEditField(QWidget *parent)
    : QPlainTextEdit(parent)
{
    auto *text = new QTextDocument(this);
    text->setDocumentLayout(new LineHeightLayout(text));
    setDocument(text);
    // The view is a record of received data, not an edit: an undo history would only hold a
    // second copy of everything received.
    setUndoRedoEnabled(false);
    m_formatTimer.setSingleShot(true);
    m_formatTimer.setInterval(0);
    connect(&m_formatTimer, &QTimer::timeout, this, &NewEditField::formatSlice);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &NewEditField::formatVisible);
    // The document tells of an edit before its layout takes it in; the layout's size signal
    // comes after.
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int from, int removed, int added) {
                m_editFrom = m_editFrom < 0 ? from : qMin(m_editFrom, from);
                m_editTo = qMax(m_editTo, from + added);
                noteEdit(from, removed, added);
            });
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { countLines(); });
}

void NewEditField::deferFormats(QList<Format> formats, int nowFrom)
{
    m_deferred = std::move(formats);
    qsizetype first = m_deferred.size();
    while (first > 0 &&
           m_deferred.at(first - 1).position + m_deferred.at(first - 1).length > nowFrom)
        --first;
    setDeferred(first, m_deferred.size());
    // Text replaced before its styles were all set is likely to be replaced again: setting them
    // now would be work thrown away, and time the flood's reading needs.
    if (!m_deferred.isEmpty())
        m_formatTimer.start(std::exchange(m_formatsOvertaken, false) ? overtakenWaitMs
                                                                     : deferredWaitMs);
}

void NewEditField::finishFormats()
{
    setDeferred(0, m_deferred.size());
}

void NewEditField::postponeDeferredFormats()
{
    if (!m_deferred.isEmpty())
        m_formatTimer.start(overtakenWaitMs);
}

void NewEditField::dropDeferredFormats()
{
    m_formatsOvertaken = !m_deferred.isEmpty();
    m_deferred.clear();
    m_formatTimer.stop();
}

int NewEditField::deferredFormatsEnd() const
{
    return m_deferred.isEmpty() ? 0 : m_deferred.last().position + m_deferred.last().length;
}

void NewEditField::setDeferredFormatsIn(int from, int to)
{
    const auto first =
        std::partition_point(m_deferred.begin(), m_deferred.end(), [&](const Format &range) {
            return range.position + range.length <= from;
        });
    const auto last = std::partition_point(
        first, m_deferred.end(), [&](const Format &range) { return range.position < to; });
    setDeferred(first - m_deferred.begin(), last - m_deferred.begin());
}

void NewEditField::moveDeferredFormats(int removed, int inserted, int keepFrom)
{
    const int floor = qMax(inserted, keepFrom);
    QList<Format> moved;
    moved.reserve(m_deferred.size());
    for (const Format &range : std::as_const(m_deferred)) {
        const int start = qMax(range.position - removed + inserted, floor);
        const int end = range.position + range.length - removed + inserted;
        if (start < end)
            moved.append({start, end - start, range.format});
    }
    m_deferred = std::move(moved);
    if (m_deferred.isEmpty())
        m_formatTimer.stop();
}

void NewEditField::setTextFormats(const QList<Format> &ranges, bool merge)
{
    if (ranges.isEmpty())
        return;
    const QList<std::pair<int, int>> spans = documentRanges(ranges);
    QTextCursor cursor(document());
    const int end = qMax(0, document()->characterCount() - 1);
    cursor.beginEditBlock();
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        cursor.setPosition(qBound(0, spans[i].first, end));
        cursor.setPosition(qBound(0, spans[i].second, end), QTextCursor::KeepAnchor);
        if (merge)
            cursor.mergeCharFormat(ranges[i].format);
        else
            cursor.setCharFormat(ranges[i].format);
    }
    cursor.endEditBlock();
}

void NewEditField::setDeferred(qsizetype first, qsizetype last)
{
    if (first >= last)
        return;
    // Out of the list before they are set: the edit may scroll the view, which sets what comes
    // into view.
    const QList<Format> ranges = m_deferred.mid(first, last - first);
    m_deferred.remove(first, last - first);
    m_settingFormats = true;
    setTextFormats(ranges);
    m_settingFormats = false;
    if (m_deferred.isEmpty())
        m_formatTimer.stop();
}

QList<std::pair<int, int>> NewEditField::documentRanges(const QList<Format> &ranges) const
{
    QList<std::pair<int, int>> spans;
    spans.reserve(ranges.size());
    if (continuedCount() == 0) {
        for (const Format &range : ranges)
            spans.append({range.position, range.position + range.length});
        return spans;
    }
    // One walk over the paragraphs for all ends, in increasing order.
    QList<qsizetype> ends;
    ends.reserve(2 * ranges.size());
    for (const Format &range : ranges)
        ends << range.position << range.position + range.length;
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    QList<int> mapped;
    mapped.reserve(ends.size());
    Positions walk(*this);
    for (const qsizetype at : std::as_const(ends))
        mapped.append(walk(qMax<qsizetype>(0, at)));
    const auto map = [&](qsizetype at) {
        return mapped[std::lower_bound(ends.cbegin(), ends.cend(), at) - ends.cbegin()];
    };
    for (const Format &range : ranges)
        spans.append({map(range.position), map(range.position + range.length)});
    return spans;
}

void NewEditField::formatSlice()
{
    // A slice short enough that typing and scrolling stay smooth while the rest is set.
    constexpr qsizetype rangesPerSlice = 3000;
    setDeferred(qMax<qsizetype>(0, m_deferred.size() - rangesPerSlice), m_deferred.size());
    if (!m_deferred.isEmpty())
        m_formatTimer.start(0);
}

void NewEditField::formatVisible()
{
    if (m_deferred.isEmpty())
        return;
    // What comes into view gets its styles before it is painted, and a screen around it too.
    const QRect view = viewport()->rect();
    const int top = int(textPositionAt(view.topLeft()));
    const int bottom = int(textPositionAt(view.bottomRight()));
    const int margin = qMax(1024, bottom - top);
    setDeferredFormatsIn(top - margin, bottom + margin);
}

void NewEditField::insertGrouped(QTextCursor &cursor, QStringView text,
                                 const QTextCharFormat *format)
{
    qsizetype run = cursor.positionInBlock();
    if (run + text.size() <= maxBlockLength &&
        std::none_of(text.begin(), text.end(), isLineBreak)) {
        const QString plain = text.toString();
        format ? cursor.insertText(plain, *format) : cursor.insertText(plain);
        return;
    }
    QList<bool> cuts;
    const QString grouped = groupedLines(text, run, cuts);
    const int start = cursor.selectionStart();
    format ? cursor.insertText(grouped, *format) : cursor.insertText(grouped);
    if (!cuts.contains(true))
        return;
    // New paragraphs come without a state; the one the insert began in keeps its own.
    QTextBlock block = cursor.document()->findBlock(start);
    for (const bool cut : std::as_const(cuts)) {
        block = block.next();
        if (cut)
            block.setUserState(ContinuedLine);
    }
}

// The layout counts each paragraph it has not laid out as one line; a paragraph here holds many,
// and the scroll bar counts lines. After each edit the paragraphs it touched get their count; when
// the layout was redone without an edit (a new font, width or wrap mode), every paragraph it put
// back to one line does. The text did not change then, so a larger count still holds; the size
// signal also comes for each paragraph laid out in view, and that walk must stay cheap.
void NewEditField::countLines()
{
    if (m_countingLines)
        return;
    const bool edited = m_editFrom >= 0;
    QTextBlock block = edited ? document()->findBlock(m_editFrom) : document()->begin();
    const QTextBlock last = edited ? document()->findBlock(m_editTo) : QTextBlock();
    m_editFrom = m_editTo = -1;
    bool changed = false;
    for (; block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if ((!layout || layout->lineCount() == 0) && (edited || block.lineCount() == 1)) {
            const int lines = 1 + int(block.text().count(QChar::LineSeparator));
            if (block.lineCount() != lines) {
                block.setLineCount(lines);
                changed = true;
            }
        }
        if (block == last)
            break;
    }
    if (changed) {
        m_countingLines = true;
        QAbstractTextDocumentLayout *layout = document()->documentLayout();
        emit layout->documentSizeChanged(layout->documentSize());
        m_countingLines = false;
    }
}

void NewEditField::scrollToEnd()
{
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    setTextCursor(end);
    keepAtEnd();
}

// The text area works its scroll bar out from the counts of lines, and while it does, it lays
// out the paragraph it scrolls away from to find how far: a wrapped paragraph counted by its
// breaks then gets its real count without a word. The thumb would stand far above the end it
// shows; the scroll bar is worked out again until it counts every line.
void NewEditField::keepAtEnd()
{
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(bar->maximum());
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    for (int pass = 0; pass < 4 && bar->maximum() + bar->pageStep() < document()->lineCount();
         ++pass) {
        m_countingLines = true;
        emit layout->documentSizeChanged(layout->documentSize());
        m_countingLines = false;
        bar->setValue(bar->maximum());
    }
}

void NewEditField::resizeEvent(QResizeEvent *event)
{
    // A new width wraps the text anew (the scroll bar that comes with more text takes some): a
    // view that showed the end goes on showing it.
    const QScrollBar *bar = verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    QPlainTextEdit::resizeEvent(event);
    if (atEnd)
        keepAtEnd();
}

void NewEditField::setFixedLineHeight(qreal pixels)
{
    auto *layout = static_cast<LineHeightLayout *>(document()->documentLayout());
    pixels = qMax<qreal>(0, pixels);
    if (layout->fixed == pixels)
        return;
    layout->fixed = pixels;
    // Laid out anew on the next look, with the new spacing.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        block.clearLayout();
    emit layout->documentSizeChanged(layout->documentSize());
    viewport()->update();
}

qreal NewEditField::fixedLineHeight() const
{
    return static_cast<const LineHeightLayout *>(document()->documentLayout())->fixed;
}

QString NewEditField::plainText(int from, int to) const
{
    const int end = qMax(0, document()->characterCount() - 1);
    from = qBound(0, from, end);
    to = qBound(from, to, end);
    QString text;
    text.reserve(to - from);
    QTextBlock block = document()->findBlock(from);
    for (bool first = true; block.isValid(); block = block.next(), first = false) {
        const int position = block.position();
        if (!first) {
            // The break before this paragraph lies in the range once the paragraph starts by to.
            if (position > to)
                break;
            if (!continuesLine(block))
                text += u'\n';
        }
        const int start = qMax(from, position);
        const int stop = qMin(to, position + block.length() - 1);
        if (start < stop)
            text += QStringView(block.text()).sliced(start - position, stop - start);
    }
    return withLineFeeds(std::move(text));
}

QString NewEditField::selectedPlainText() const
{
    const QTextCursor cursor = textCursor();
    return plainText(cursor.selectionStart(), cursor.selectionEnd());
}

QMimeData *NewEditField::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    data->setText(selectedPlainText());
    return data;
}

bool NewEditField::continuesLine(const QTextBlock &block)
{
    return block.userState() == ContinuedLine && block.previous().isValid();
}

void NewEditField::noteEdit(int from, int removed, int added)
{
    if (removed > 0 || !m_continuedKnown) {
        m_continuedKnown = false;
        return;
    }
    if (added <= 0)
        return;
    if (m_uncountedFrom < 0) {
        m_uncountedFrom = from;
        m_uncountedTo = from + added;
    } else if (from == m_uncountedTo) {
        m_uncountedTo += added;
    } else {
        m_continuedKnown = false;
    }
}

// Counting costs a walk over the paragraphs; appending, which a flood does for each block,
// needs only those appended.
qsizetype NewEditField::continuedCount() const
{
    const QTextDocument *doc = document();
    if (doc->blockCount() <= 1) {
        m_continued = 0;
    } else if (!m_continuedKnown) {
        m_continued = 0;
        for (QTextBlock block = doc->begin().next(); block.isValid(); block = block.next())
            m_continued += block.userState() == ContinuedLine ? 1 : 0;
    } else if (m_uncountedFrom >= 0) {
        for (QTextBlock block = doc->findBlock(m_uncountedFrom).next();
             block.isValid() && block.position() <= m_uncountedTo; block = block.next())
            m_continued += block.userState() == ContinuedLine ? 1 : 0;
    }
    m_continuedKnown = true;
    m_uncountedFrom = m_uncountedTo = -1;
    return m_continued;
}

qsizetype NewEditField::textLength() const
{
    return qMax(0, document()->characterCount() - 1) - continuedCount();
}

NewEditField::Positions::Positions(const NewEditField &view)
    : m_block(view.document()->begin())
    , m_identity(view.continuedCount() == 0)
{}

int NewEditField::Positions::operator()(qsizetype textPosition)
{
    if (m_identity)
        return int(textPosition);
    for (QTextBlock next = m_block.next(); next.isValid(); next = m_block.next()) {
        const qsizetype skipped = m_skipped + (next.userState() == ContinuedLine ? 1 : 0);
        // next begins at this position of the text
        if (next.position() - skipped > textPosition)
            break;
        m_block = next;
        m_skipped = skipped;
    }
    return int(textPosition + m_skipped);
}

int NewEditField::documentPosition(qsizetype textPosition) const
{
    return Positions(*this)(textPosition);
}

qsizetype NewEditField::textPosition(int documentPosition) const
{
    const qsizetype continued = continuedCount();
    // At the end, where the caret mostly is, every cut lies before the position.
    if (continued == 0 || documentPosition >= document()->characterCount() - 1)
        return documentPosition - continued;
    qsizetype skipped = 0;
    for (QTextBlock block = document()->begin().next();
         block.isValid() && block.position() <= documentPosition; block = block.next())
        skipped += block.userState() == ContinuedLine ? 1 : 0;
    return documentPosition - skipped;
}

void NewEditField::removeFront(qsizetype count)
{
    const int end = qMin(documentPosition(count), qMax(0, document()->characterCount() - 1));
    QTextCursor cursor(document());
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // The first paragraph continues nothing; the one left first may have been marked.
    document()->firstBlock().setUserState(-1);
}

void NewEditField::removeLastCharacter()
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.deletePreviousChar();
    // A paragraph that only went on with a line goes with its last character. The paragraph
    // that takes in the next one keeps that one's state: it gets its own back.
    const QTextBlock last = document()->lastBlock();
    if (last.length() == 1 && continuesLine(last)) {
        const int state = last.previous().userState();
        cursor.deletePreviousChar();
        document()->lastBlock().setUserState(state);
    }
}

QString NewEditField::text(qsizetype from, qsizetype to) const
{
    const qsizetype length = textLength();
    from = qBound<qsizetype>(0, from, length);
    to = qBound(from, to, length);
    Positions walk(*this);
    const int start = walk(from);
    return plainText(start, walk(to));
}

NewEditField::TextRange NewEditField::selectedRange() const
{
    const QTextCursor cursor = textCursor();
    const qsizetype start = textPosition(cursor.selectionStart());
    return {start, cursor.hasSelection() ? textPosition(cursor.selectionEnd()) : start};
}

void NewEditField::selectText(qsizetype from, qsizetype to)
{
    const qsizetype length = textLength();
    Positions walk(*this);
    QTextCursor cursor(document());
    cursor.setPosition(walk(qBound<qsizetype>(0, from, length)));
    cursor.setPosition(walk(qBound<qsizetype>(0, to, length)), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

qsizetype NewEditField::textPositionAt(QPoint point) const
{
    return textPosition(cursorForPosition(point).position());
}

int NewEditField::lineNumberAt(qsizetype position) const
{
    const int at = documentPosition(position);
    const QTextBlock block = document()->findBlock(at);
    const QTextLayout *layout = block.layout();
    const QTextLine line =
        layout ? layout->lineForTextPosition(at - block.position()) : QTextLine();
    return block.firstLineNumber() + (line.isValid() ? line.lineNumber() : 0);
}

qsizetype NewEditField::lineEnd(qsizetype position) const
{
    position = qBound<qsizetype>(0, position, textLength());
    const int at = documentPosition(position);
    QTextBlock block = document()->findBlock(at);
    qsizetype end = position;
    for (int in = at - block.position(); block.isValid(); in = 0) {
        const QString text = block.text();
        const qsizetype found = text.indexOf(QChar::LineSeparator, in);
        if (found >= 0)
            return end + found - in;
        end += text.size() - in;
        block = block.next();
        if (!block.isValid() || !continuesLine(block))
            break;
    }
    return end;
}

std::unique_ptr<QTextDocument> NewEditField::joinedCopy() const
{
    std::unique_ptr<QTextDocument> copy(document()->clone());
    joinLines(*copy);
    return copy;
}

void NewEditField::joinLines(QTextDocument &copy)
{
    QList<int> breaks;
    for (QTextBlock block = copy.begin().next(); block.isValid(); block = block.next()) {
        if (block.userState() == ContinuedLine)
            breaks.append(block.position() - 1);
    }
    QTextCursor cursor(&copy);
    cursor.beginEditBlock();
    for (qsizetype i = breaks.size(); i-- > 0;) {
        cursor.setPosition(breaks[i]);
        cursor.deleteChar();
    }
    cursor.endEditBlock();
}

bool NewEditField::EditPaste_Action()
{
    emit PasteText();
    return true;
}

bool NewEditField::EditCut_Action()
{
    return true;
}

bool NewEditField::EditClear_Action()
{
    return true;
}

void NewEditField::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Paste) {
        EditPaste_Action();
        return;
    }
    if (event == QKeySequence::Cut) {
        EditCut_Action();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// Lines closer than the font's own spacing overlap by the difference, and the text area finds
// the line under a point as the first whose full height reaches it: a point moved down by the
// overlap lands on the line drawn there.
QPointF NewEditField::hitPoint(QPointF at) const
{
    const qreal fixed = fixedLineHeight();
    if (fixed > 0)
        at.ry() += qMax<qreal>(0, QFontMetricsF(font()).lineSpacing() - fixed);
    return at;
}

template<typename Handler>
void NewEditField::forwardMouse(QMouseEvent *event, Handler handler)
{
    if (fixedLineHeight() <= 0) {
        handler(event);
        return;
    }
    QMouseEvent moved(event->type(), hitPoint(event->position()), event->scenePosition(),
                      event->globalPosition(), event->button(), event->buttons(),
                      event->modifiers(), event->pointingDevice());
    moved.setAccepted(event->isAccepted());
    handler(&moved);
    event->setAccepted(moved.isAccepted());
}

// The line that holds hit with its line break, as far as the separators around it, over the
// paragraphs that continue it.
QTextCursor NewEditField::lineAround(const QTextCursor &hit) const
{
    QTextBlock first = hit.block();
    const int inBlock = hit.positionInBlock();
    int start = inBlock > 0 ? int(first.text().lastIndexOf(QChar::LineSeparator, inBlock - 1)) : -1;
    while (start < 0 && continuesLine(first)) {
        first = first.previous();
        start = int(first.text().lastIndexOf(QChar::LineSeparator));
    }
    QTextBlock last = hit.block();
    int end = int(last.text().indexOf(QChar::LineSeparator, inBlock));
    while (end < 0 && continuesLine(last.next())) {
        last = last.next();
        end = int(last.text().indexOf(QChar::LineSeparator));
    }
    end = end < 0 ? int(last.text().size()) + (last.next().isValid() ? 1 : 0) : end + 1;
    QTextCursor line(document());
    line.setPosition(first.position() + start + 1);
    line.setPosition(last.position() + end, QTextCursor::KeepAnchor);
    return line;
}

void NewEditField::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const bool third = event->button() == Qt::LeftButton && m_sinceDoubleClick.isValid() &&
                       m_sinceDoubleClick.elapsed() < QApplication::doubleClickInterval() &&
                       (at - m_doubleClickAt).manhattanLength() < QApplication::startDragDistance();
    m_sinceDoubleClick.invalidate();
    if (!third) {
        forwardMouse(event, [this](QMouseEvent *e) { QPlainTextEdit::mousePressEvent(e); });
        return;
    }
    setTextCursor(lineAround(cursorForPosition(hitPoint(at).toPoint())));
    if (QClipboard *clipboard = QGuiApplication::clipboard(); clipboard->supportsSelection())
        clipboard->setText(selectedPlainText(), QClipboard::Selection);
    m_lineSelecting = true;
    event->accept();
}

void NewEditField::mouseMoveEvent(QMouseEvent *event)
{
    if (m_lineSelecting) {
        event->accept();
        return;
    }
    forwardMouse(event, [this](QMouseEvent *e) { QPlainTextEdit::mouseMoveEvent(e); });
}

void NewEditField::mouseReleaseEvent(QMouseEvent *event)
{
    // A middle click would paste the selection into the view; paste means sending instead.
    if (event->button() == Qt::MiddleButton || m_lineSelecting) {
        m_lineSelecting = m_lineSelecting && event->button() != Qt::LeftButton;
        event->accept();
        return;
    }
    forwardMouse(event, [this](QMouseEvent *e) { QPlainTextEdit::mouseReleaseEvent(e); });
}

void NewEditField::mouseDoubleClickEvent(QMouseEvent *event)
{
    forwardMouse(event, [this](QMouseEvent *e) { QPlainTextEdit::mouseDoubleClickEvent(e); });
    if (event->button() == Qt::LeftButton) {
        m_sinceDoubleClick.start();
        m_doubleClickAt = event->position().toPoint();
    }
}

QList<StyledTextHtml::Run> NewEditField::styleRuns() const
{
    const_cast<NewEditField *>(this)->finishFormats();
    QList<StyledTextHtml::Run> runs;
    auto sameStyle = [](const StyledTextHtml::Run &a, const StyledTextHtml::Run &b) {
        return a.colour.rgba() == b.colour.rgba() && a.bold == b.bold && a.italic == b.italic &&
               a.underline == b.underline;
    };
    auto append = [&](StyledTextHtml::Run run) {
        if (!runs.isEmpty() && sameStyle(runs.last(), run))
            runs.last().text += run.text;
        else
            runs.append(std::move(run));
    };
    // A line end goes with the text before it, whichever kind of break holds it.
    auto lineEnd = [&] {
        if (runs.isEmpty())
            runs.append(StyledTextHtml::Run{});
        runs.last().text += QLatin1Char('\n');
    };
    const QTextDocument *doc = document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            StyledTextHtml::Run run;
            run.colour = format.foreground().style() == Qt::NoBrush
                             ? palette().color(QPalette::Text)
                             : format.foreground().color();
            run.bold = format.fontWeight() >= QFont::Bold;
            run.italic = format.fontItalic();
            run.underline = format.fontUnderline();
            const QStringList lines = fragment.text().split(QChar::LineSeparator);
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (i > 0)
                    lineEnd();
                if (!lines[i].isEmpty()) {
                    run.text = lines[i];
                    append(run);
                }
            }
        }
        if (block.next().isValid() && !continuesLine(block.next()))
            lineEnd();
    }
    return runs;
}

QString NewEditField::GetHTML(bool withPrintScript) const
{
    return StyledTextHtml::build(font().family(), styleRuns(), withPrintScript);
}
