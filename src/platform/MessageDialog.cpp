/*
 * Shows a request as a message box, answers it without one for the test hook, or turns it away
 * while the program quits. showDialog() checks the refusing flag first, then the hook, and only
 * then builds a box. refuseDialogs() sets that flag, installs an application-wide event filter
 * that ends modal dialogs and popups as they show, and then ends those already open. The flag is
 * read again after a box returns, so that a box ended by the quit answers -1.
 */
#include "platform/MessageDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace Platform {

namespace {

DialogResponder &responder()
{
    // Built on first use, so it can be set or asked whatever the order in which static objects are
    // initialised.
    static DialogResponder instance;
    return instance;
}

bool refusing = false;

// A message that no one will see goes to the log, on one line.
void logUnshown(const char *why, const DialogRequest &request)
{
    const QString text =
        QStringLiteral("%1: %2 %3").arg(request.title, request.message, request.explanation);
    qWarning().noquote() << why << text.simplified();
}

bool isModalDialog(const QWidget *widget)
{
    return qobject_cast<const QDialog *>(widget) && widget->isWindow() &&
           widget->windowModality() != Qt::NonModal;
}

bool isPopup(const QWidget *widget)
{
    return widget->windowType() == Qt::Popup;
}

// Ends the dialog as Escape would, or more firmly where its own reject() keeps it open (a
// progress window that only cancels): the call that waits in it returns.
void endDialog(QDialog *dialog)
{
    // Code that runs during reject() may delete the dialog, so the guard is asked before the
    // dialog is touched again.
    const QPointer<QDialog> guard(dialog);
    dialog->reject();
    if (guard && guard->isVisible())
        guard->done(QDialog::Rejected);
}

void endWindow(QWidget *window)
{
    if (auto *dialog = qobject_cast<QDialog *>(window))
        endDialog(dialog);
    else
        window->close();
}

// While dialogs are refused, a modal dialog or popup menu that shows is ended right after: one
// that exec() shows has no loop to leave yet.
class RefusingFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter stays installed after allowDialogs(); with the flag down it lets every event
        // through untouched.
        if (refusing && event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (isModalDialog(widget) || isPopup(widget)) {
                if (!isPopup(widget))
                    qWarning().noquote()
                        << "Closed unanswered, as Brenvale quits:" << widget->windowTitle();
                // The widget is the context of the queued call, so the call is dropped if the
                // widget is deleted before the event loop reaches it.
                QMetaObject::invokeMethod(
                    widget, [widget] { endWindow(widget); }, Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

void installRefusingFilter()
{
    // The application object owns the filter and deletes it at its end. The pointer then turns
    // null, so a later application object gets a filter of its own, while a second refusal under
    // the same one does not add another.
    static QPointer<RefusingFilter> filter;
    if (filter || !qApp)
        return;
    filter = new RefusingFilter(qApp);
    qApp->installEventFilter(filter);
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
    // The enumerator's value is the index, so the names must keep the order of DialogIcon: Caution
    // is 3 and gives "caution".
    static const char *names[] = {"none", "stop", "question", "caution", "note"};
    return QString::fromLatin1(names[static_cast<int>(icon)]);
}

void appendToHookLog(const DialogRequest &request)
{
    const QString path = qEnvironmentVariable("BRENVALE_TEST_DIALOGS");
    QFile log(path);
    if (log.open(QIODevice::Append | QIODevice::WriteOnly))
        log.write(dialogLogLine(request));
}

int answerHeadless(const DialogRequest &request)
{
    appendToHookLog(request);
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
    // A quit can end the box while exec() waits, so whatever button the box reports then is not
    // taken as the user's answer.
    if (refusing) {
        logUnshown("Closed unanswered, as Brenvale quits:", request);
        return -1;
    }
    // Buttons were added to the list in the request's order, so the position is the caller's
    // index. A button that is not in it, such as the OK of a request without captions, gives -1.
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
    // An index outside the list is written as null: with two buttons, 0 and 1 give a caption, -1
    // and 2 give null.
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

bool refuseDialogs()
{
    // The flag goes up before the open dialogs are ended, so that one opened in response to
    // another's closing is turned away too.
    refusing = true;
    installRefusingFilter();
    return rejectOpenDialogs();
}

bool dialogsRefused()
{
    return refusing;
}

void allowDialogs()
{
    refusing = false;
}

bool rejectOpenDialogs()
{
    bool found = false;
    // A popup menu's own loop ends when it closes; bounded, in case one will not.
    for (int i = 0; i < 16 && QApplication::activePopupWidget(); ++i) {
        QApplication::activePopupWidget()->close();
        found = true;
    }
    QList<QPointer<QWidget>> dialogs;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && isModalDialog(window))
            dialogs.append(window);
    }
    // Ending one dialog may take others with it (those it owns).
    for (const QPointer<QWidget> &dialog : std::as_const(dialogs)) {
        if (dialog && dialog->isVisible()) {
            endWindow(dialog);
            found = true;
        }
    }
    return found;
}

int showDialog(const DialogRequest &request)
{
    if (refusing) {
        logUnshown("Not shown, as Brenvale quits:", request);
        // The responder is not asked here: the request is only recorded, and the answer is -1
        // whatever default it names.
        if (qEnvironmentVariableIsSet("BRENVALE_TEST_DIALOGS"))
            appendToHookLog(request);
        return -1;
    }
    if (dialogsHeadless())
        return answerHeadless(request);
    return showQtDialog(request);
}

} // namespace Platform
