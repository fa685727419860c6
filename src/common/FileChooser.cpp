/*
 * Sends four kinds of chooser through ask(), which tries the sources of an answer in a fixed
 * order: refusal while quitting, the responder, the queued test paths, the test dialog hook and
 * last a real dialog. An answer is one string, with several paths joined by "|" and a cancel as
 * empty text; openMany() splits it back into a list. The responder and the queue are static, so
 * all choosers share them.
 */
#include "common/FileChooser.h"

#include "platform/MessageDialog.h"

#include <QFileDialog>
#include <QPointer>

#include <deque>
#include <optional>

namespace {

FileChooser::Responder &responder()
{
    static FileChooser::Responder answer;
    return answer;
}

// The answers of BRENVALE_TEST_FILES not yet taken; nothing when the hook is not set.
std::optional<std::deque<QString>> &hookAnswers()
{
    // The variable is read once, on first use, so later changes to it have no effect. The optional
    // tells an unset hook from a set one whose paths have run out: the first lets ask() go on, the
    // second cancels.
    static std::optional<std::deque<QString>> answers = [] {
        std::optional<std::deque<QString>> list;
        if (!qEnvironmentVariableIsSet("BRENVALE_TEST_FILES"))
            return list;
        list.emplace();
        const QString text = qEnvironmentVariable("BRENVALE_TEST_FILES");
        for (const QString &path : text.split(QLatin1Char(':'), Qt::SkipEmptyParts))
            list->push_back(path);
        return list;
    }();
    return answers;
}

QString nextHookAnswer()
{
    // The hook must be set here, as ask() has checked; dereferencing an empty optional is
    // undefined.
    auto &answers = hookAnswers();
    if (answers->empty())
        return QString();
    QString path = answers->front();
    answers->pop_front();
    return path;
}

} // namespace

QString FileChooser::save(QWidget *parent, const Words &words, const QString &start,
                          const QString &filter)
{
    return ask(Kind::Save, parent, words, start, filter);
}

QString FileChooser::open(QWidget *parent, const Words &words, const QString &start,
                          const QString &filter)
{
    return ask(Kind::Open, parent, words, start, filter);
}

QStringList FileChooser::openMany(QWidget *parent, const Words &words, const QString &start,
                                  const QString &filter)
{
    // Skipping empty parts turns a cancel into an empty list, not a list holding one empty path.
    return ask(Kind::OpenMany, parent, words, start, filter)
        .split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

QString FileChooser::folder(QWidget *parent, const Words &words, const QString &start)
{
    return ask(Kind::Folder, parent, words, start, QString());
}

void FileChooser::setResponder(Responder answer)
{
    responder() = std::move(answer);
}

QString FileChooser::ask(Kind kind, QWidget *parent, const Words &words, const QString &start,
                         const QString &filter)
{
    // A quitting program asks nothing more: the chooser counts as cancelled.
    if (Platform::dialogsRefused())
        return QString();
    if (responder())
        return responder()(kind, words, start);
    if (hookAnswers())
        return nextHookAnswer();
    if (qEnvironmentVariableIsSet("BRENVALE_TEST_DIALOGS"))
        return QString();
    return show(kind, parent, words, start, filter);
}

// Qt's own dialog, not the desktop's: only it takes the action caption and the prompt.
QString FileChooser::show(Kind kind, QWidget *parent, const Words &words, const QString &start,
                          const QString &filter)
{
    // exec() runs an event loop in which the parent may be destroyed and take the dialog with it;
    // the QPointer then turns null.
    QPointer<QFileDialog> dialog = new QFileDialog(parent, words.title, start, filter);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    switch (kind) {
    case Kind::Save:
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setOption(QFileDialog::DontConfirmOverwrite, !words.confirmOverwrite);
        break;
    case Kind::Open:
        dialog->setFileMode(QFileDialog::ExistingFile);
        break;
    case Kind::OpenMany:
        dialog->setFileMode(QFileDialog::ExistingFiles);
        break;
    case Kind::Folder:
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    if (!words.action.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, words.action);
    if (!words.prompt.isEmpty()) {
        dialog->setLabelText(QFileDialog::LookIn, words.prompt);
        // The prompt stands where "Look in:" did: wider, so that the folder beside it stays
        // readable.
        const int prompt = dialog->fontMetrics().horizontalAdvance(words.prompt);
        // A prompt 200 pixels wide asks for at least 720; a dialog already wider keeps its width.
        dialog->resize(qMax(dialog->width(), prompt + 520), dialog->height());
    }
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return QString();
    // Read before the delete below, since the selection lives in the dialog.
    const QStringList chosen = accepted ? dialog->selectedFiles() : QStringList();
    delete dialog;
    return chosen.join(QLatin1Char('|'));
}
