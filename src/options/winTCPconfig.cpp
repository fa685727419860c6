/*
 * Turns the owner's endpoint text into form fields and back. Event_Open() parses the text with
 * TcpEndpointEntry and fills the fields; btnOK_Action() collects them into a new entry, which
 * checks them and produces the text to store. The chosen mode decides whether the address can be
 * edited, while the port serves both modes.
 */
#include "options/winTCPconfig.h"

#include "controls/NumberField.h"
#include "options/TcpEndpointEntry.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

const QString ModeHelp = QStringLiteral(
    "Mode\n\nIf set to 'Client', Brenvale will connect to a remote server specified by the "
    "address and port entered below\nIf set to 'Server', Brenvale will accept connections from "
    "remoter clients at the port specified below.");
const QString AddressHelp =
    QStringLiteral("IP Address\n\nIf the 'Mode' is set to 'Client', Brenvale will connect to a "
                   "remote server at the address specified here.");
const QString PortHelp = QStringLiteral(
    "Port\n\nIf 'Mode' is set to 'Client', this field specifies the port of the remote server "
    "that Brenvale connects to.\nIf 'Mode' is set to 'Server', this field specifies the local "
    "port on which Brenvale accepts connections from remote clients.");

} // namespace

// Both constructors run the same steps. Event_Open() writes to the widgets, so buildForm() has to
// come first.
winTCPconfig::winTCPconfig(TerminalOptionsHost *terminal)
    : ValueDialog(terminal, QStringLiteral("TCP Configuration"))
{
    buildForm();
    appendTerminalTitle();
    Event_Open();
}

winTCPconfig::winTCPconfig(DialogOwner *owner)
    : ValueDialog(owner, QStringLiteral("TCP Configuration"))
{
    buildForm();
    appendTerminalTitle();
    Event_Open();
}

// The index is the one buildForm() stores on each button; rbType(2) gives nullptr, so a caller
// with a computed index must check.
QRadioButton *winTCPconfig::rbType(int index) const
{
    return index == 0 ? mClient : index == 1 ? mServer : nullptr;
}

void winTCPconfig::buildForm()
{
    mLabMode = makeLabel(QStringLiteral("labIP1"), QStringLiteral("Mode:"), true);
    mLabMode->setToolTip(ModeHelp);
    mClient = new QRadioButton(QStringLiteral("Client"), this);
    mServer = new QRadioButton(QStringLiteral("Server"), this);
    auto *group = new QButtonGroup(this);
    int index = 0;
    for (QRadioButton *button : {mClient, mServer}) {
        button->setObjectName(QStringLiteral("rbType"));
        button->setProperty("index", index);
        button->setToolTip(ModeHelp);
        group->addButton(button, index++);
        // The button is captured by value because the loop variable is gone by the time of a
        // click. A setChecked() from code does not emit clicked, so Event_Open() calls
        // rbType_Action() itself.
        connect(button, &QRadioButton::clicked, this, [this, button] { rbType_Action(button); });
    }
    mClient->setChecked(true);
    mLabIP = makeLabel(QStringLiteral("labIP"), QStringLiteral("IP Address:"), true);
    mLabIP->setToolTip(AddressHelp);
    mIP = new QLineEdit(QStringLiteral("127.0.0.1"), this);
    mIP->setObjectName(QStringLiteral("txtIP"));
    mIP->setToolTip(AddressHelp);
    mLabPort = makeLabel(QStringLiteral("labPort"), QStringLiteral("Port:"), true);
    mPort = new NumberField(this);
    mPort->setObjectName(QStringLiteral("txtPort"));
    mPort->setText(QStringLiteral("1025"));
    mPort->LimitRange = true;
    // The field's range starts at 0, but a port of 0 is refused when OK checks the entry.
    mPort->MinVal = 0;
    mPort->MaxVal = 65535;
    mPort->setToolTip(PortHelp);
    mCancel = addButton(QStringLiteral("btnCancel"), QStringLiteral("Cancel"), false);
    mOK = addButton(QStringLiteral("btnOK"), QStringLiteral("OK"), true);
    connect(mOK, &QPushButton::clicked, this, &winTCPconfig::btnOK_Action);
    connect(mCancel, &QPushButton::clicked, this, &winTCPconfig::btnCancel_Action);
    buildLayout();
}

void winTCPconfig::buildLayout()
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setHorizontalSpacing(9);
    grid->setVerticalSpacing(0);
    grid->addWidget(mLabMode, 0, 0, 1, 3);
    auto *modes = new QHBoxLayout;
    modes->setSpacing(12);
    modes->addWidget(mClient);
    modes->addWidget(mServer);
    modes->addStretch();
    grid->addLayout(modes, 1, 0, 1, 3);
    grid->setRowMinimumHeight(2, 12);
    grid->addWidget(mLabIP, 3, 0, 1, 2);
    grid->addWidget(mLabPort, 3, 2);
    grid->addWidget(mIP, 4, 0, 1, 2);
    grid->addWidget(mPort, 4, 2);
    mPort->setFixedWidth(79);
    grid->setRowMinimumHeight(5, 18);
    grid->addWidget(mCancel, 6, 1, Qt::AlignRight);
    grid->addWidget(mOK, 6, 2, Qt::AlignRight);
    grid->setColumnStretch(0, 1);
    // Each call puts its second widget right after its first, so the pairs must stay in chain
    // order.
    setTabOrder(mIP, mPort);
    setTabOrder(mPort, mCancel);
    setTabOrder(mCancel, mOK);
    setTabOrder(mOK, mClient);
    setTabOrder(mClient, mServer);
    fixSize(QSize(304, 172));
}

void winTCPconfig::Event_Open()
{
    const TcpEndpointEntry entry = TcpEndpointEntry::fromText(owner()->TCPconfigStr());
    mIP->setText(entry.host);
    mPort->setText(entry.port);
    // The two buttons exclude each other. For a server entry this unticks Client; for a client
    // entry it changes nothing, and the tick set in buildForm() stands.
    mServer->setChecked(entry.server);
    rbType_Action(entry.server ? mServer : mClient);
    mIP->setFocus();
    mIP->selectAll();
    openAboveKeptOnTop();
}

void winTCPconfig::rbType_Action(QRadioButton *element)
{
    // Passing the Server button disables the address whatever Client's state. The field keeps its
    // text while disabled, so going back to Client shows it again.
    const bool client = element == mClient && mClient->isChecked();
    mLabIP->setEnabled(client);
    mIP->setEnabled(client);
}

void winTCPconfig::btnOK_Action()
{
    TcpEndpointEntry entry;
    entry.server = !mClient->isChecked();
    entry.host = mIP->text();
    entry.port = mPort->text();
    TcpEndpointEntry::Fault fault = TcpEndpointEntry::Fault::None;
    // The text counts only when fault is still None afterwards, so both faults return before the
    // owner is given anything.
    const QString text = entry.text(&fault);
    if (fault == TcpEndpointEntry::Fault::Host) {
        warn(QStringLiteral("The address must be a host name or an IP address."),
             QStringLiteral("\"%1\" is neither. An IPv6 address may stand in brackets.")
                 .arg(mIP->text().trimmed()));
        return;
    }
    if (fault == TcpEndpointEntry::Fault::Port) {
        warn(QStringLiteral("The port must be a whole number from 1 to 65535."),
             QStringLiteral("\"%1\" cannot be used as a port.").arg(mPort->text().trimmed()));
        return;
    }
    // Stored before accept(), which emits accepted at once: winTerm::ShowTCPconfigDialog() then
    // switches the connection to TCP and needs the new endpoint in place.
    owner()->setTCPconfigStr(text);
    accept();
}

void winTCPconfig::btnCancel_Action()
{
    // Emptied before the dialog closes, so a handler of its closing signals already sees the empty
    // text. The reject() below is qualified because this class's own reject() calls this method.
    if (owner()->ownerKind() == DialogOwner::Kind::Options)
        owner()->setTCPconfigStr(QString());
    QDialog::reject();
}
