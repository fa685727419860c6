/*
 * Sends every chooser through ask(), which takes the first source that applies: the responder, the
 * answers from the environment, a cancel under the test dialog hook, and last the real Qt dialog.
 * One string carries each result, so openMany() splits what ask() joined.
 */
#include "app/FileChooser.h"

#include <QFileDialog>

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
    // The environment is read once, at first use; later changes to the variable have no effect. No
    // value means the variable is unset, while an empty queue means its answers are used up.
    static std::optional<std::deque<QString>> answers = [] {
        std::optional<std::deque<QString>> list;
        if (!qEnvironmentVariableIsSet("BRENVALE_TEST_FILES"))
            return list;
        // Made before the text is split, so a variable that is set but names no path still keeps
        // real dialogs away.
        list.emplace();
        const QString text = qEnvironmentVariable("BRENVALE_TEST_FILES");
        // "a.txt:b.txt|c.txt" gives two answers, the second holding two files for openMany().
        for (const QString &path : text.split(QLatin1Char(':'), Qt::SkipEmptyParts))
            list->push_back(path);
        return list;
    }();
    return answers;
}

QString nextHookAnswer()
{
    auto &answers = hookAnswers();
    // The caller has checked that the queue exists. Once it is empty, each further chooser counts
    // as cancelled.
    if (answers->empty())
        return QString();
    QString path = answers->front();
    answers->pop_front();
    return path;
}

} // namespace

QString FileChooser::save(QWidget *parent, const QString &title, const QString &start,
                          const QString &filter)
{
    return ask(Kind::Save, parent, title, start, filter);
}

QString FileChooser::open(QWidget *parent, const QString &title, const QString &start,
                          const QString &filter)
{
    return ask(Kind::Open, parent, title, start, filter);
}

QStringList FileChooser::openMany(QWidget *parent, const QString &title, const QString &start,
                                  const QString &filter)
{
    // Skipping empty parts turns a cancel into an empty list instead of a list with one empty
    // name.
    return ask(Kind::OpenMany, parent, title, start, filter)
        .split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

QString FileChooser::folder(QWidget *parent, const QString &title, const QString &start)
{
    return ask(Kind::Folder, parent, title, start, QString());
}

void FileChooser::setResponder(Responder answer)
{
    // An empty function removes the responder, since ask() tests it before calling.
    responder() = std::move(answer);
}

QString FileChooser::ask(Kind kind, QWidget *parent, const QString &title, const QString &start,
                         const QString &filter)
{
    if (responder())
        return responder()(kind, title, start);
    if (hookAnswers())
        return nextHookAnswer();
    if (qEnvironmentVariableIsSet("BRENVALE_TEST_DIALOGS"))
        return QString();
    switch (kind) {
    case Kind::Save:
        return QFileDialog::getSaveFileName(parent, title, start, filter);
    case Kind::Open:
        return QFileDialog::getOpenFileName(parent, title, start, filter);
    case Kind::OpenMany:
        return QFileDialog::getOpenFileNames(parent, title, start, filter).join(QLatin1Char('|'));
    case Kind::Folder:
        return QFileDialog::getExistingDirectory(parent, title, start);
    }
    return QString();
}
