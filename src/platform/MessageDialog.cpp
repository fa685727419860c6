#include "platform/MessageDialog.h"

#include <QAbstractButton>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>

namespace Platform {

namespace {

DialogResponder &responder()
{
    static DialogResponder instance;
    return instance;
}

QMessageBox::Icon toQtIcon(DialogIcon icon)
{
    switch (icon) {
    case DialogIcon::Stop:
        return QMessageBox::Critical;
    case DialogIcon::Question:
        return QMessageBox::Question;
    case DialogIcon::Caution:
        return QMessageBox::Warning;
    case DialogIcon::Note:
        return QMessageBox::Information;
    case DialogIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QString iconName(DialogIcon icon)
{
    static const char *names[] = {"none", "stop", "question", "caution", "note"};
    return QString::fromLatin1(names[static_cast<int>(icon)]);
}

int answerHeadless(const DialogRequest &request)
{
    const QString path = qEnvironmentVariable("BRENVALE_TEST_DIALOGS");
    QFile log(path);
    if (log.open(QIODevice::Append | QIODevice::WriteOnly))
        log.write(dialogLogLine(request));
    if (responder())
        return responder()(request);
    return request.defaultButton;
}

int showQtDialog(const DialogRequest &request)
{
    QMessageBox box(request.parent);
    box.setWindowTitle(request.title);
    box.setText(request.message);
    box.setInformativeText(request.explanation);
    box.setIcon(toQtIcon(request.icon));
    QList<QAbstractButton *> made;
    for (int i = 0; i < request.buttons.size(); ++i) {
        const auto role =
            i == request.escapeButton ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        QPushButton *button = box.addButton(request.buttons.at(i), role);
        made.append(button);
        if (i == request.defaultButton)
            box.setDefaultButton(button);
    }
    if (request.escapeButton >= 0 && request.escapeButton < made.size())
        box.setEscapeButton(made.at(request.escapeButton));
    if (request.buttons.isEmpty())
        box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return made.indexOf(box.clickedButton());
}

} // namespace

QByteArray dialogLogLine(const DialogRequest &request)
{
    QJsonObject line;
    line.insert(QStringLiteral("title"), request.title);
    line.insert(QStringLiteral("message"), request.message);
    line.insert(QStringLiteral("explanation"), request.explanation);
    line.insert(QStringLiteral("buttons"), QJsonArray::fromStringList(request.buttons));
    const bool hasDefault =
        request.defaultButton >= 0 && request.defaultButton < request.buttons.size();
    line.insert(QStringLiteral("default"),
                hasDefault ? QJsonValue(request.buttons.at(request.defaultButton)) : QJsonValue());
    line.insert(QStringLiteral("icon"), iconName(request.icon));
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

void setDialogResponder(DialogResponder newResponder)
{
    responder() = std::move(newResponder);
}

bool dialogsHeadless()
{
    return qEnvironmentVariableIsSet("BRENVALE_TEST_DIALOGS") || bool(responder());
}

int showDialog(const DialogRequest &request)
{
    if (dialogsHeadless())
        return answerHeadless(request);
    return showQtDialog(request);
}

} // namespace Platform
