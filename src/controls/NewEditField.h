#pragma once

#include "StyledTextHtml.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTimer>

#include <memory>
#include <utility>

// The plain-text data view of a terminal window: a styled text area whose Paste sends the
// clipboard to the connection instead of inserting it, and which can render itself as HTML.
// It lays out only the lines in view, so a large received text costs nothing until it is seen.
//
// Received text is held as paragraphs of many lines: a line break becomes a paragraph break
// only once the paragraph holds blockLength characters, otherwise a line separator. The text
// document pays for each paragraph (a megabyte of short lines as single paragraphs takes it
// over a tenth of a second); both breaks take one position, so positions are the same either way.
//
// No paragraph holds more than maxBlockLength characters: the document lays a paragraph out whole
// each time its text changes or it comes into view, so a line of a megabyte in one paragraph
// would hold the window for seconds. A longer line goes on in the next paragraph, marked as
// continuing it. That break is no character of the text: the view knows it alone. Its text,
// style runs and copied selection join the paragraphs again, and text positions, in which the
// window's views, printing and find speak to it, leave the break out.
class NewEditField : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit NewEditField(QWidget *parent = nullptr);

    static constexpr int blockLength = 2048;
    static constexpr int maxBlockLength = 4096;
    // How long the styles off the screen wait before they are set: a moment, so that a redraw
    // under a flood returns to reading at once; and when the last ones were overtaken by new
    // text, longer than the refresh interval of a window under a flood, so that its next redraw
    // comes first.
    static constexpr int deferredWaitMs = 50;
    static constexpr int overtakenWaitMs = 250;

    // Inserts text at the cursor as insertText does (CR, LF and CR LF each one line break),
    // grouping lines into paragraphs as above.
    static void insertGrouped(QTextCursor &cursor, QStringView text,
                              const QTextCharFormat *format = nullptr);

    // The view's text in text positions, which count its characters only: what the window's
    // views, printing and find speak.
    struct TextRange
    {
        qsizetype start = 0;
        qsizetype end = 0;
    };
    qsizetype textLength() const;
    // The text in [from, to), with every line break as LF.
    QString text(qsizetype from, qsizetype to) const;
    // The selection; start == end when none.
    TextRange selectedRange() const;
    // Selects [from, to) as far as the text reaches, from <= to, the cursor at to.
    void selectText(qsizetype from, qsizetype to);
    // The character under a point of the viewport.
    qsizetype textPositionAt(QPoint point) const;
    // The line, as the scroll bar counts lines, that shows a position.
    int lineNumberAt(qsizetype position) const;
    // Where the line that holds a position ends: at its line break, or at the end of the text.
    qsizetype lineEnd(qsizetype position) const;
    // Removes the first count characters of the text.
    void removeFront(qsizetype count);
    // Removes the last character of the text, as a received backspace does.
    void removeLastCharacter();
    // A copy of the view's document that holds each line in one paragraph again, to be laid out
    // whole (for printing).
    std::unique_ptr<QTextDocument> joinedCopy() const;

    // The selection, with every line break as LF.
    QString selectedPlainText() const;

    // Lines a fixed number of pixels apart; 0 gives the font's own line spacing.
    void setFixedLineHeight(qreal pixels);
    qreal fixedLineHeight() const;

    // Character formats for ranges of the text, in text positions.
    struct Format
    {
        int position;
        int length;
        QTextCharFormat format;
    };
    // Sets the formats of ranges now, in the order given (a later range wins where they meet);
    // with merge, only the properties each format sets.
    void setTextFormats(const QList<Format> &ranges, bool merge = false);
    // Formats that may wait: those ending after nowFrom are set at once, the others a moment
    // after the call returns, a few milliseconds at a time, last first. When the ranges of the
    // last call were dropped before they were all set (the text keeps being replaced, as under a
    // flood), they wait until the text has stood still for longer. settingDeferredFormats() is
    // true while the view sets them.
    void deferFormats(QList<Format> formats, int nowFrom);
    void finishFormats();
    void dropDeferredFormats();
    // The styles left to set wait a while longer: the text they belong to is being replaced.
    void postponeDeferredFormats();
    // Sets at once the waiting ranges that reach into [from, to).
    void setDeferredFormatsIn(int from, int to);
    // After an edit that removed the first removed characters and put inserted ones in their
    // place: the waiting ranges follow their text; none is left before keepFrom.
    void moveDeferredFormats(int removed, int inserted, int keepFrom);
    // The end of the last range still waiting; 0 when none waits.
    int deferredFormatsEnd() const;
    qsizetype deferredCount() const { return m_deferred.size(); }
    const Format &deferredAt(qsizetype i) const { return m_deferred.at(i); }
    bool settingDeferredFormats() const { return m_settingFormats; }

    // Shows the end of the text, the cursor there and the scroll bar's thumb at the bottom.
    void scrollToEnd();

    // The Edit menu's commands while the view has the focus; True marks them handled.
    bool EditPaste_Action();
    bool EditCut_Action();
    bool EditClear_Action();

    QString GetHTML(bool withPrintScript) const;
    // The view's text as style runs, with line ends between paragraphs.
    QList<StyledTextHtml::Run> styleRuns() const;

signals:
    // Paste asks the owning window to send the clipboard's text (or beep).
    void PasteText();

protected:
    // Copy and drag take the text as plainText gives it.
    QMimeData *createMimeDataFromSelection() const override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Positions in the document, for the text area's own cursors (textCursor, cursorForPosition),
    // as text positions and back.
    int documentPosition(qsizetype textPosition) const;
    qsizetype textPosition(int documentPosition) const;
    // Document positions of text positions taken in increasing order, each call walking only
    // the paragraphs passed since the last.
    class Positions
    {
    public:
        explicit Positions(const NewEditField &view);
        int operator()(qsizetype textPosition);

    private:
        QTextBlock m_block;
        qsizetype m_skipped = 0; // breaks before m_block that are no characters of the text
        bool m_identity = false;
    };
    // The text in [from, to) of document positions, with every line break as LF.
    QString plainText(int from, int to) const;

    QPointF hitPoint(QPointF at) const;
    QTextCursor lineAround(const QTextCursor &hit) const;
    template<typename Handler>
    void forwardMouse(QMouseEvent *event, Handler handler);
    void countLines();
    void keepAtEnd();
    // Whether the paragraph goes on with the line of the one before it.
    static bool continuesLine(const QTextBlock &block);
    static void joinLines(QTextDocument &copy);
    // Document positions of the ranges' starts and ends, in the order the ranges come.
    QList<std::pair<int, int>> documentRanges(const QList<Format> &ranges) const;
    void setDeferred(qsizetype first, qsizetype last);
    void formatSlice();
    void formatVisible();
    void noteEdit(int from, int removed, int added);
    qsizetype continuedCount() const;

    QList<Format> m_deferred; // by position; set from the back
    QTimer m_formatTimer;
    // Ranges were dropped before they were all set.
    bool m_formatsOvertaken = false;
    bool m_settingFormats = false;
    // The range of the last edit, whose paragraphs the layout has just counted as one line.
    int m_editFrom = -1;
    int m_editTo = -1;
    bool m_countingLines = false;
    // Paragraphs that continue a line, counted; paragraphs that begin in (from, to] came with
    // inserts since and are not counted yet. Any other edit has the count made anew.
    mutable qsizetype m_continued = 0;
    mutable bool m_continuedKnown = true;
    mutable int m_uncountedFrom = -1;
    mutable int m_uncountedTo = -1;

    // A third click selects the line under it; the text area itself would take the paragraph.
    QElapsedTimer m_sinceDoubleClick;
    QPoint m_doubleClickAt;
    bool m_lineSelecting = false;
};
