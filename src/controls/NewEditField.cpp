#include "NewEditField.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBlock>

NewEditField::NewEditField(QWidget *parent)
    : QPlainTextEdit(parent)
{
    // The view is a record of received data, not an edit: an undo history would only hold a
    // second copy of everything received.
    setUndoRedoEnabled(false);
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

void NewEditField::mouseReleaseEvent(QMouseEvent *event)
{
    // A middle click would paste the selection into the view; paste means sending instead.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QPlainTextEdit::mouseReleaseEvent(event);
}

QList<StyledTextHtml::Run> NewEditField::styleRuns() const
{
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
    const QTextDocument *doc = document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            StyledTextHtml::Run run;
            run.text = fragment.text();
            run.colour = format.foreground().style() == Qt::NoBrush
                             ? palette().color(QPalette::Text)
                             : format.foreground().color();
            run.bold = format.fontWeight() >= QFont::Bold;
            run.italic = format.fontItalic();
            run.underline = format.fontUnderline();
            append(run);
        }
        if (block.next().isValid()) {
            if (runs.isEmpty())
                runs.append(StyledTextHtml::Run{});
            runs.last().text += QLatin1Char('\n');
        }
    }
    return runs;
}

QString NewEditField::GetHTML(bool withPrintScript) const
{
    return StyledTextHtml::build(font().family(), styleRuns(), withPrintScript);
}
