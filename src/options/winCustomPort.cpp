/*
 * Asks for the path of a serial port and leaves the answer in the owner's custom port name. Both
 * constructors build the form, complete the title and prefill the field; OK then stores the
 * trimmed path, while Cancel clears the stored name.
 */
#include "options/winCustomPort.h"

#include "platform/SerialDeviceList.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

winCustomPort::winCustomPort(TerminalOptionsHost *terminal)
    : ValueDialog(terminal, QStringLiteral("Custom Serial Port"))
{
    buildForm();
    appendTerminalTitle();
    Event_Open();
}

winCustomPort::winCustomPort(DialogOwner *owner)
    : ValueDialog(owner, QStringLiteral("Custom Serial Port"))
{
    buildForm();
    appendTerminalTitle();
    Event_Open();
}

void winCustomPort::buildForm()
{
    // This caption is only a start; Event_Open replaces it with the longer one.
    mLabel = makeLabel(QStringLiteral("labPort"), QStringLiteral("Port:"), true);
    mField = new QLineEdit(this);
    mField->setObjectName(QStringLiteral("txtPort"));
    mCancel = addButton(QStringLiteral("btnCancel"), QStringLiteral("Cancel"), false);
    mOK = addButton(QStringLiteral("btnOK"), QStringLiteral("OK"), true);
    connect(mOK, &QPushButton::clicked, this, &winCustomPort::btnOK_Action);
    connect(mCancel, &QPushButton::clicked, this, &winCustomPort::btnCancel_Action);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(20, 14, 20, 20);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(0);
    grid->addWidget(mLabel, 0, 0, 1, 3);
    grid->addWidget(mField, 1, 0, 1, 3);
    // Row 2 holds no control: with vertical spacing at zero, it alone makes the gap above the
    // buttons.
    grid->setRowMinimumHeight(2, 18);
    grid->addWidget(mCancel, 3, 1);
    grid->addWidget(mOK, 3, 2);
    grid->setColumnStretch(0, 1);
    setTabOrder(mField, mCancel);
    setTabOrder(mCancel, mOK);
    fixSize(QSize(300, 114));
}

void winCustomPort::Event_Open()
{
    mLabel->setText(QStringLiteral("Serial Port Path:"));
    mField->setPlaceholderText(QStringLiteral("/dev/ttyX"));
    mField->setText(owner()->CustomPortName());
    mField->setFocus();
    mField->selectAll();
    openAboveKeptOnTop();
}

void winCustomPort::btnOK_Action()
{
    // Outer spaces are dropped, so " /dev/ttyX " is stored as "/dev/ttyX" and a blank field as an
    // empty name.
    const QString path = mField->text().trimmed();
    // A terminal device named here is listed with the system's ports from now on.
    Platform::SerialDeviceList::addNamedPath(path);
    owner()->setCustomPortName(path);
    accept();
}

// Cancel does not keep the earlier name: the owner is left with an empty one, set before
// finished() is emitted.
void winCustomPort::btnCancel_Action()
{
    owner()->setCustomPortName(QString());
    QDialog::reject();
}
