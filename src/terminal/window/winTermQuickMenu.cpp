// The status bar's quick menu: connect, capture, macro, port and baud rate at one click.
#include "terminal/window/WindowConnection.h"
#include "terminal/window/winTerm.h"

#include "common/Globals.h"
#include "connection/DataConnection.h"
#include "connection/PortObject.h"
#include "connection/TCPconfig.h"
#include "core/TerminalCore.h"
#include "stores/AppState.h"
#include "terminal/window/WindowCapture.h"
#include "terminal/window/WindowMacros.h"

#include <QAction>
#include <QMenu>

namespace {

// Name of the property in which addPorts() leaves the port names on the root menu and
// quickMenuChosen() finds them again.
const char *registeredPorts = "quickMenuPorts";

// Only the current entry is made checkable, so the others remain plain items and don't turn
// checked when clicked.
QAction *checked(QMenu *menu, const QString &text, bool check)
{
    QAction *action = menu->addAction(text);
    action->setCheckable(check);
    action->setChecked(check);
    return action;
}

// Adds each group only while it has something to act on: capture entries need an open stream, the
// abort entry a running macro.
void addCaptureAndMacro(winTerm *w, QMenu *root)
{
    if (w->core().capture().CaptureStream) {
        root->addSeparator();
        QMenu *capture = root->addMenu(QStringLiteral("Capture"));
        // The texts double as commands: runCommand() compares the chosen text with the same
        // strings, so a label changed here must be changed there too.
        capture->addAction(w->core().capture().CaptureEnabled ? QStringLiteral("Pause")
                                                              : QStringLiteral("Resume"));
        capture->addAction(QStringLiteral("Stop"));
        capture->addAction(QStringLiteral("Open capture file location"));
    }
    if (w->macros().macroRunning()) {
        root->addSeparator();
        root->addAction(QStringLiteral("Abort current Macro"));
    }
}

void addPorts(winTerm *w, QMenu *root)
{
    AppState *app = AppState::instance();
    // With this preference on, the port list is read again for each menu; with it off, the menu
    // offers a re-scan entry at its end instead.
    if (app->Pref_AutoRefreshSerialPorts)
        app->GetSerialPorts(false, false);
    // Holds the current port name if a TCP configuration of that name exists, and is empty
    // otherwise.
    const QString tcpName = TCPconfig::GetTCPconfig(w->core().settings().connection.PortName)
                                ? w->core().settings().connection.PortName
                                : QString();
    QStringList names;
    bool tcpListed = false;
    // Made a child of root, so it is deleted with it, is found by findChildren(), and lets
    // quickMenuChosen() climb from an entry up to the root.
    QMenu *ports = new QMenu(QStringLiteral("Port"), root);
    for (const PortObject &port : std::as_const(app->Ports)) {
        // The bare name is kept apart from the entry's text, which may carry a description behind
        // it.
        names << port.Name;
        const QString description = port.Description();
        checked(ports,
                description.isEmpty() ? port.Name
                                      : QStringLiteral("%1 (%2)").arg(port.Name, description),
                port.Name == w->core().settings().connection.PortName);
        tcpListed = tcpListed || port.Name == tcpName;
    }
    // Shown only if no listed port has that name in any letter case. It isn't added to names,
    // since quickMenuChosen() checks the custom port on its own.
    if (!w->core().link().CustomPortName.isEmpty() &&
        !names.contains(w->core().link().CustomPortName, Qt::CaseInsensitive))
        ports->addAction(w->core().link().CustomPortName);
    ports->addAction(QStringLiteral("Custom..."));
    ports->addSeparator();
    // A TCP name already shown among the ports is not listed twice.
    if (!tcpName.isEmpty() && !tcpListed) {
        checked(ports, tcpName, true);
        names << tcpName;
    }
    ports->addAction(QStringLiteral("TCP Connection..."));
    ports->addSeparator();
    ports->addAction(QStringLiteral("NULL Device"));
    if (!app->Pref_AutoRefreshSerialPorts) {
        ports->addSeparator();
        ports->addAction(QStringLiteral("Re-scan Serial Ports"));
    }
    root->addSeparator();
    root->addMenu(ports);
    root->setProperty(registeredPorts, names);
}

// Lists the known rates as plain numbers, which is the form quickMenuChosen() reads back; the
// current rate is checked.
void addBaudRates(winTerm *w, QMenu *root)
{
    QMenu *rates = new QMenu(QStringLiteral("Baudrates"), root);
    for (int rate : std::as_const(w->core().link().BaudRates))
        checked(rates, QString::number(rate), rate == w->core().settings().connection.BaudRate);
    root->addSeparator();
    root->addMenu(rates);
}

// Name and type are set before SetPortOptions() runs, so that it finds both. A port must exist,
// which holds for menu choices because buildQuickMenu() makes no menu without one.
void choosePort(winTerm *w, const QString &name)
{
    w->core().settings().connection.PortName = name;
    w->tPort()->setConnectionType(DataConnection::Serial);
    w->setContentsChanged(true);
    w->connection().SetPortOptions();
}

// Returns true if the text was one of the fixed commands or a submenu title, and false if the
// caller should go on and try it as a port or a rate. Letter case is ignored.
bool runCommand(winTerm *w, const QString &text)
{
    const auto is = [&text](const char *command) {
        return text.compare(QLatin1String(command), Qt::CaseInsensitive) == 0;
    };
    if (is("Connect"))
        w->connection().DoConnect();
    else if (is("Disconnect"))
        w->connection().DoDisconnect();
    else if (is("Stop"))
        w->capture().StopCapture();
    else if (is("Pause"))
        w->capture().PauseCapture();
    else if (is("Resume"))
        w->capture().ResumeCapture();
    else if (is("Open capture file location")) {
        if (!w->core().capture().CaptureFile.isEmpty())
            Globals::Reveal(w->core().capture().CaptureFile);
    } else if (is("Abort current Macro"))
        w->macros().AbortMacro();
    else if (is("Re-scan Serial Ports"))
        AppState::instance()->GetSerialPorts(false, false);
    else if (is("Custom..."))
        w->ShowCustomPortDialog();
    else if (is("TCP Connection..."))
        w->ShowTCPconfigDialog();
    else if (is("NULL Device")) {
        w->core().settings().connection.PortName = QStringLiteral("NULL");
        w->tPort()->setConnectionType(DataConnection::Null);
        w->setContentsChanged(true);
    } else
        return is("Port") || is("Baudrates");
    return true;
}

} // namespace

// Builds the menu afresh from the current state, or returns null when there is no port. The window
// becomes its parent, but ShowQuickMenu() sees to its deletion after use.
QMenu *winTerm::buildQuickMenu()
{
    if (!tPort())
        return nullptr;
    auto *root = new QMenu(this);
    // quickMenuChosen() recognises the root by this name.
    root->setObjectName(QStringLiteral("QuickMenu"));
    root->addAction(core().link().PortOpen ? QStringLiteral("Disconnect")
                                           : QStringLiteral("Connect"));
    addCaptureAndMacro(this, root);
    // The port can be changed only while disconnected. Baud rates are offered with an open port as
    // well, but only for connection type 0.
    if (!core().link().PortOpen)
        addPorts(this, root);
    if (connectionType() == 0)
        addBaudRates(this, root);
    return root;
}

// Finds out what was chosen from the entry's text, trying fixed commands, the custom port, the
// listed ports and then a baud rate. The order matters: a port whose name is a number is taken as
// a port before it can be read as a rate.
void winTerm::quickMenuChosen(QAction *chosen)
{
    if (!chosen)
        return;
    // Climbs from the submenu that holds the entry to the root, which carries the port names.
    // Without a root the list is empty and no listed port matches.
    QObject *root = chosen->parent();
    while (root && root->objectName() != QLatin1String("QuickMenu"))
        root = root->parent();
    const QString text = chosen->text();
    if (runCommand(this, text))
        return;
    if (!core().link().CustomPortName.isEmpty() &&
        text.compare(core().link().CustomPortName, Qt::CaseInsensitive) == 0) {
        choosePort(this, core().link().CustomPortName);
        return;
    }
    // Cuts off the description: "ttyS0 (Serial port)" gives "ttyS0", which is then looked up among
    // the stored names.
    const QString word = text.section(u' ', 0, 0);
    const QStringList names = root ? root->property(registeredPorts).toStringList() : QStringList();
    if (names.contains(word)) {
        choosePort(this, word);
        return;
    }
    bool number = false;
    // "115200" is read as 115200 and stored; text that isn't a number, or a value of 0 or less,
    // changes nothing.
    const double rate = text.toDouble(&number);
    if (number && rate > 0) {
        core().settings().connection.BaudRate = int(rate);
        setContentsChanged(true);
        connection().SetPortOptions();
    }
}

bool winTerm::ShowQuickMenu(const QPoint &position)
{
    QMenu *menu = buildQuickMenu();
    if (!menu)
        return false;
    // Non-blocking: the chosen entry arrives through its action, and the menu goes once it closes.
    QList<QMenu *> menus = menu->findChildren<QMenu *>();
    // findChildren() returns the submenus but not the menu itself, so it is added here; without
    // that the entries at the top level would have no effect.
    menus.prepend(menu);
    for (QMenu *part : std::as_const(menus)) {
        // Submenu titles and separators get no handler, as they choose nothing.
        for (QAction *action : part->actions()) {
            if (!action->menu() && !action->isSeparator())
                connect(action, &QAction::triggered, this,
                        [this, action] { quickMenuChosen(action); });
        }
    }
    // Queued, because the menu can hide before its action is triggered: the action and the names
    // on the root must still exist when quickMenuChosen() runs.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater, Qt::QueuedConnection);
    menu->popup(position);
    return true;
}
