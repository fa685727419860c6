#include "app/FileChooser.h"

#include <QFileDialog>

namespace {

FileChooser::Responder &responder()
{
    static FileChooser::Responder answer;
    return answer;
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

void FileChooser::setResponder(Responder answer)
{
    responder() = std::move(answer);
}

QString FileChooser::ask(Kind kind, QWidget *parent, const QString &title, const QString &start,
                         const QString &filter)
{
    if (responder())
        return responder()(kind, title, start);
    if (qEnvironmentVariableIsSet("BRENVALE_TEST_DIALOGS"))
        return QString();
    if (kind == Kind::Save)
        return QFileDialog::getSaveFileName(parent, title, start, filter);
    return QFileDialog::getOpenFileName(parent, title, start, filter);
}
