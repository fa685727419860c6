/*
 * Asks which protocol a transfer will use and hands the answer back through the terminal window. A
 * button's id is the mode number, so the same value goes from the terminal's stored mode to the
 * checked button when the dialog is built, and back again on OK. The abort flag is raised while
 * the dialog is being built, and OK alone lowers it, so leaving in another way reads as a
 * cancelled transfer. The real dialog and the headless question both end in the same two button
 * actions.
 */
#include "windows/transfer/winFileXferConfig.h"

#include "common/Globals.h"
#include "core/TerminalCore.h"
#include "platform/MessageDialog.h"
#include "transfer/FileTransferState.h"
#include "transfer/TransferClient.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The window passed in must also be a TransferClient, as Event_Open and the title use the cast
// result directly. The controls have to exist before Event_Open, which checks and removes buttons.
winFileXferConfig::winFileXferConfig(QWidget *term, const QString &task)
    : QDialog(term, Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , mWinTerm(term)
    , mClient(dynamic_cast<TransferClient *>(term))
    , mTask(task)
{
    setObjectName(QStringLiteral("winFileXferConfig"));
    setFixedSize(300, 238);
    CreateControls();
    Event_Open();
    setWindowTitle(QStringLiteral("File Transfer (%1)").arg(mClient->WindowTitle()));
}

// The position in this list becomes the button id and the stored mode, so entries cannot be
// reordered without changing what a stored mode means. UpdateButton also counts on YMODEM being 4.
QStringList winFileXferConfig::entries()
{
    return {QStringLiteral("Raw"), QStringLiteral("XMODEM"), QStringLiteral("XMODEM-CRC"),
            QStringLiteral("XMODEM-1K"), QStringLiteral("YMODEM")};
}

QString winFileXferConfig::helpText()
{
    const QStringList lines = {
        QStringLiteral("Raw:"),
        QStringLiteral("- Sends single files (text or binary) without the use of a file transfer "
                       "protocol."),
        QStringLiteral("- Honors the delay and pacing settings in the \"Transmit Options\"."),
        QString(),
        QStringLiteral("XMODEM:"),
        QStringLiteral("- standard XModem transmission"),
        QStringLiteral("- uses standard checksum"),
        QStringLiteral("- Adapts the receiver to a packet size of 128 or 1024 bytes, depending on "
                       "the sender"),
        QString(),
        QStringLiteral("XMODEM-CRC"),
        QStringLiteral("- Receiver requests CRC"),
        QString(),
        QStringLiteral("XMODEM-1K"),
        QStringLiteral("- sends 1024 byte packets"),
        QStringLiteral("- defaults to using CRC"),
        QString(),
        QStringLiteral("YMODEM"),
        QStringLiteral("- 128 or 1024 byte packets, automatically determined"),
        QStringLiteral("- defaults to using CRC"),
        QStringLiteral("- supports multiple files. Filenames are transmitted."),
    };
    // A line feed is this desktop's line end inside a tooltip.
    return lines.join(QLatin1Char('\n'));
}

void winFileXferConfig::CreateControls()
{
    mCancel = new QPushButton(QStringLiteral("Cancel"), this);
    mCancel->setObjectName(QStringLiteral("btnCancel"));
    mCancel->setAutoDefault(false);
    mCancel->setFixedSize(80, 20);
    mOK = new QPushButton(QStringLiteral("Select File(s)..."), this);
    mOK->setObjectName(QStringLiteral("btnOK"));
    mOK->setDefault(true);
    mOK->setFixedSize(168, 20);
    mGroup = new QGroupBox(QStringLiteral("Select Transfer Protocol"), this);
    mGroup->setObjectName(QStringLiteral("grpProtocolOption"));
    mProtocol = new QButtonGroup(this);
    mProtocol->setObjectName(QStringLiteral("rProtocol"));
    auto *list = new QVBoxLayout(mGroup);
    list->setContentsMargins(20, 8, 20, 8);
    const QStringList names = entries();
    for (int i = 0; i < names.size(); ++i) {
        auto *button = new QRadioButton(names.at(i), mGroup);
        button->setObjectName(QStringLiteral("rProtocol%1").arg(i));
        button->setToolTip(helpText());
        mProtocol->addButton(button, i);
        mButtons.append(button);
        list->addWidget(button);
    }
    // Checked before the signals are connected, so this first choice does not reach the selection
    // handler.
    mButtons.constFirst()->setChecked(true);
    connect(mCancel, &QPushButton::clicked, this, &winFileXferConfig::btnCancel_Action);
    connect(mOK, &QPushButton::clicked, this, &winFileXferConfig::btnOK_Action);
    // A change toggles two buttons, the old one off and the new one on; acting on the second alone
    // gives one update per change.
    connect(mProtocol, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            rProtocol_SelectionChanged();
    });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(mCancel);
    buttons->addSpacing(12);
    buttons->addWidget(mOK);
    buttons->addStretch();
    auto *form = new QVBoxLayout(this);
    form->setContentsMargins(20, 20, 20, 20);
    form->addWidget(mGroup);
    form->addStretch();
    form->addLayout(buttons);
}

void winFileXferConfig::Event_Open()
{
    const int mode = mClient->transferMode();
    // A stored mode outside the list falls back to the first entry: with five buttons, 7 selects
    // Raw.
    mButtons.value(mode >= 0 && mode < mButtons.size() ? mode : 0)->setChecked(true);
    mClient->fileTransfer().setFileXferAbort(true);
    if (mTask == QLatin1String("RECV")) {
        // Raw is not offered for receiving. The check moves to XMODEM first, while that button is
        // still at index 1, because deleting the checked button would leave nothing selected.
        // Afterwards list positions and ids differ by one (XMODEM is at index 0 with id 1), which
        // is why selectedMode() reads the id.
        if (selectedMode() == 0)
            mButtons.at(1)->setChecked(true);
        QRadioButton *raw = mButtons.takeFirst();
        mProtocol->removeButton(raw);
        delete raw;
    }
    // Needed even though toggles update the caption: checking a button that is already checked, as
    // with mode 0, emits nothing.
    UpdateButton();
    // Above a terminal that is kept on top, so that it cannot end up behind it.
    if (Globals::TopMostWindowsExist())
        Globals::TopMost(this, true);
}

int winFileXferConfig::selectedMode() const
{
    return mProtocol->checkedId();
}

void winFileXferConfig::UpdateButton()
{
    const int m = selectedMode();
    // With no selection the id is -1 and the caption stays as it is.
    if (m < 0 || m > 4)
        return;
    // Mode 4, YMODEM, can send several files in one go, hence the plural.
    if (mTask == QLatin1String("SEND"))
        mOK->setText(m == 4 ? QStringLiteral("Select File(s)...")
                            : QStringLiteral("Select File..."));
    else if (mTask == QLatin1String("RECV"))
        mOK->setText(QStringLiteral("Select Destination..."));
}

void winFileXferConfig::rProtocol_SelectionChanged()
{
    UpdateButton();
}

void winFileXferConfig::btnOK_Action()
{
    // Flag and mode are written before accept() ends the modal loop, so both are ready when the
    // caller goes on.
    mClient->fileTransfer().setFileXferAbort(false);
    mClient->setTransferMode(selectedMode());
    accept();
}

void winFileXferConfig::btnCancel_Action()
{
    mClient->fileTransfer().setFileXferAbort(true);
    // Calls the base class by name: the override of reject() leads back here, and going through it
    // would recurse without end.
    QDialog::reject();
}

// Escape and closing the window arrive here, so they raise the abort flag just as the Cancel
// button does.
void winFileXferConfig::reject()
{
    btnCancel_Action();
}

void winFileXferConfig::showModalWithin()
{
    if (!Platform::dialogsHeadless()) {
        setWindowModality(Qt::WindowModal);
        exec();
        return;
    }
    // The headless question lists Cancel as button 0 and OK as button 1. An answer of 1 takes the
    // OK path, and any other result counts as Cancel.
    Platform::DialogRequest request;
    request.title = windowTitle();
    request.message = mGroup->title();
    request.explanation =
        mProtocol->checkedButton() ? mProtocol->checkedButton()->text() : QString();
    request.buttons = {mCancel->text(), mOK->text()};
    request.defaultButton = 1;
    request.escapeButton = 0;
    request.parent = mWinTerm;
    if (Platform::showDialog(request) == 1)
        btnOK_Action();
    else
        btnCancel_Action();
}
