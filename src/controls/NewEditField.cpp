#include "NewEditField.h"

#include <algorithm>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

namespace {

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
    connect(document(), &QTextDocument::contentsChange, this, [this](int from, int, int added) {
        m_editFrom = m_editFrom < 0 ? from : qMin(m_editFrom, from);
        m_editTo = qMax(m_editTo, from + added);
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
    setFormats(first, m_deferred.size());
    // Text replaced before its styles were all set is likely to be replaced again: setting them
    // now would be work thrown away, and time the flood's reading needs.
    if (!m_deferred.isEmpty())
        m_formatTimer.start(std::exchange(m_formatsOvertaken, false) ? overtakenWaitMs
                                                                     : deferredWaitMs);
}

void NewEditField::finishFormats()
{
    setFormats(0, m_deferred.size());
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
    setFormats(first - m_deferred.begin(), last - m_deferred.begin());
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

void NewEditField::setFormats(qsizetype first, qsizetype last)
{
    if (first >= last)
        return;
    m_settingFormats = true;
    QTextCursor cursor(document());
    const int end = qMax(0, document()->characterCount() - 1);
    cursor.beginEditBlock();
    for (qsizetype i = last; i-- > first;) {
        const Format &range = m_deferred.at(i);
        cursor.setPosition(qBound(0, range.position, end));
        cursor.setPosition(qBound(0, range.position + range.length, end), QTextCursor::KeepAnchor);
        cursor.setCharFormat(range.format);
    }
    m_deferred.remove(first, last - first);
    cursor.endEditBlock();
    m_settingFormats = false;
    if (m_deferred.isEmpty())
        m_formatTimer.stop();
}

void NewEditField::formatSlice()
{
    // A slice short enough that typing and scrolling stay smooth while the rest is set.
    constexpr qsizetype rangesPerSlice = 3000;
    setFormats(qMax<qsizetype>(0, m_deferred.size() - rangesPerSlice), m_deferred.size());
    if (!m_deferred.isEmpty())
        m_formatTimer.start(0);
}

void NewEditField::formatVisible()
{
    if (m_deferred.isEmpty())
        return;
    // What comes into view gets its styles before it is painted, and a screen around it too.
    const QRect view = viewport()->rect();
    const int top = cursorForPosition(view.topLeft()).position();
    const int bottom = cursorForPosition(view.bottomRight()).position();
    const int margin = qMax(1024, bottom - top);
    setDeferredFormatsIn(top - margin, bottom + margin);
}

void NewEditField::insertGrouped(QTextCursor &cursor, QStringView text,
                                 const QTextCharFormat *format)
{
    if (std::none_of(text.begin(), text.end(), isLineBreak)) {
        const QString plain = text.toString();
        format ? cursor.insertText(plain, *format) : cursor.insertText(plain);
        return;
    }
    QString grouped(text.size(), Qt::Uninitialized);
    QChar *out = grouped.data();
    qsizetype run = cursor.positionInBlock();
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar ch = text[i];
        if (!isLineBreak(ch)) {
            *out++ = ch;
            ++run;
            continue;
        }
        if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        if (run >= blockLength) {
            *out++ = QChar::ParagraphSeparator;
            run = 0;
        } else {
            *out++ = QChar::LineSeparator;
            ++run;
        }
    }
    grouped.truncate(out - grouped.constData());
    format ? cursor.insertText(grouped, *format) : cursor.insertText(grouped);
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
    QTextCursor cursor(document());
    const int end = qMax(0, document()->characterCount() - 1);
    cursor.setPosition(qBound(0, from, end));
    cursor.setPosition(qBound(0, to, end), QTextCursor::KeepAnchor);
    return withLineFeeds(cursor.selectedText());
}

QString NewEditField::selectedPlainText() const
{
    return withLineFeeds(textCursor().selectedText());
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
    // The line under the click with its line break, as far as the separators around it.
    const QTextCursor hit = cursorForPosition(hitPoint(at).toPoint());
    const QTextBlock block = hit.block();
    const QString text = block.text();
    const int inBlock = hit.positionInBlock();
    const int start =
        inBlock > 0 ? int(text.lastIndexOf(QChar::LineSeparator, inBlock - 1)) + 1 : 0;
    int end = int(text.indexOf(QChar::LineSeparator, inBlock));
    end = end < 0 ? int(text.size()) + (block.next().isValid() ? 1 : 0) : end + 1;
    QTextCursor line(document());
    line.setPosition(block.position() + start);
    line.setPosition(block.position() + end, QTextCursor::KeepAnchor);
    setTextCursor(line);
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
        if (block.next().isValid())
            lineEnd();
    }
    return runs;
}

QString NewEditField::GetHTML(bool withPrintScript) const
{
    return StyledTextHtml::build(font().family(), styleRuns(), withPrintScript);
}
