/*
 * Asks for one line of text, stores it in the owner's find state and then tells the owner to
 * search. The owner is reached through a guarded pointer when the field is filled and again when
 * Find is pressed, so the dialog still opens and closes if the owner is no FindClient. The field
 * is filled on the first show with the stored search text and selected, so typing replaces it.
 */
#include "windows/find/WinFind.h"

#include "capture/FindClient.h"
#include "capture/FindState.h"
#include "common/Globals.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

WinFind::WinFind(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , mWin(owner)
{
    setObjectName(QStringLiteral("WinFind"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Find..."));
    mCancel = new QPushButton(QStringLiteral("Cancel"), this);
    mCancel->setObjectName(QStringLiteral("btnCancel"));
    mFind = new QLineEdit(this);
    mFind->setObjectName(QStringLiteral("txtFind"));
    mFind->setPlaceholderText(QStringLiteral("Enter Text to find"));
    mFindButton = new QPushButton(QStringLiteral("Find"), this);
    mFindButton->setObjectName(QStringLiteral("btnFind"));
    // Return presses Find even with the focus on Cancel, since Cancel is not an auto-default
    // button.
    mFindButton->setDefault(true);
    mCancel->setAutoDefault(false);
    mFind->setMinimumWidth(277);
    mCancel->setFixedWidth(80);
    mFindButton->setFixedWidth(80);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(12);
    row->addWidget(mFind, 1);
    row->addWidget(mCancel);
    row->addWidget(mFindButton);
    setTabOrder(mCancel, mFind);
    setTabOrder(mFind, mFindButton);
    setFixedSize(501, qMax(62, sizeHint().height()));
    connect(mCancel, &QPushButton::clicked, this, &WinFind::btnCancel_Action);
    connect(mFindButton, &QPushButton::clicked, this, &WinFind::btnFind_Action);
    if (auto *client = dynamic_cast<FindClient *>(owner)) {
        if (const std::optional<QString> title = client->findTitle())
            setWindowTitle(QStringLiteral("Find... (") +
                           QString(*title).remove(QLatin1Char('*')).trimmed() + QLatin1Char(')'));
    }
}

void WinFind::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once; the flag keeps a later show from overwriting what was
    // typed.
    if (!mOpened) {
        mOpened = true;
        Event_Open();
    }
}

void WinFind::Event_Open()
{
    if (auto *client = dynamic_cast<FindClient *>(mWin.data()))
        mFind->setText(client->findState().SearchString());
    mFind->selectAll();
    mFind->setFocus();
    if (Globals::TopMostWindowsExist())
        Globals::TopMost(this, true);
}

void WinFind::btnFind_Action()
{
    if (auto *client = dynamic_cast<FindClient *>(mWin.data())) {
        // The text must be stored before DoFind(), which is given no argument.
        client->findState().start(mFind->text());
        client->DoFind();
    }
    close();
}

void WinFind::btnCancel_Action()
{
    close();
}
