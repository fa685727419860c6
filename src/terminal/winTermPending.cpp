// Temporary definitions of operations whose owners have not landed them yet; each goes when the
// owner's code is merged.
#include "app/App.h"

#include <QHostAddress>
#include <QNetworkInterface>

// Stands in until the remote-control code builds the local address.
QString App::GetLocalIP()
{
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (!address.isLoopback() && address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    }
    return QStringLiteral("127.0.0.1");
}

#include "platform/MessageDialog.h"
#include "windows/winHelp.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Stands in until the shared find dialog of the find code lands: the same text field and the
// buttons "Find" and "Cancel", shown modally within the help window.
void winHelp::openFindDialog()
{
    if (Platform::dialogsHeadless()) {
        Platform::DialogRequest request{QStringLiteral("Find..."),
                                        SearchString(),
                                        QString(),
                                        {QStringLiteral("Find"), QStringLiteral("Cancel")},
                                        0,
                                        1,
                                        Platform::DialogIcon::None,
                                        this};
        if (Platform::showDialog(request) == 0)
            DoFind();
        return;
    }
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Find..."));
    auto *field = new QLineEdit(SearchString(), &dialog);
    field->setObjectName(QStringLiteral("txtFind"));
    field->selectAll();
    auto *buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("Find"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(field);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    setSearchString(field->text());
    DoFind();
}
