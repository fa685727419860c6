#pragma once

#include "StyledTextHtml.h"

#include <QPlainTextEdit>
#include <QPointer>

class winTerm;

// The plain-text data view of a terminal window: a styled text area whose Paste sends the
// clipboard to the connection instead of inserting it, and which can render itself as HTML.
// It lays out only the lines in view, so a large received text costs nothing until it is seen.
class NewEditField : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit NewEditField(QWidget *parent = nullptr);

    // The window that owns the view; set by the window when the view opens.
    winTerm *mWinTerm = nullptr;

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
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
