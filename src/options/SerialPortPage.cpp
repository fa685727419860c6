/*
 * Builds the serial port controls, loads them from the dialog's edited settings, writes them back,
 * and handles the choices made in between. Pop-up rows are tied to lists by position: row i of the
 * baud rates stands for BaudRates.at(i), and the first port rows for AppState's Ports. Handlers
 * also run when code changes a control, so d.GUISet marks changes that are not a new choice, while
 * d.PortSettingsChanged records those that are. The port and rate dialogs do not block;
 * afterPortDialog and afterCustomRate pick up their results from members of the options dialog.
 */
#include "options/SerialPortPage.h"

#include "connection/PortObject.h"
#include "connection/TCPconfig.h"
#include "controls/NewBevelButton.h"
#include "core/TerminalCore.h"
#include "options/OptionLists.h"
#include "options/OptionValues.h"
#include "options/OptionsForm.h"
#include "options/WinConnOptions.h"
#include "options/winBaudRate.h"
#include "options/winCustomPort.h"
#include "options/winTCPconfig.h"
#include "settings/SettingsConversions.h"
#include "stores/AppState.h"
#include "terminal/TerminalOptionsHost.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace {

const QString PortHelp =
    QStringLiteral("Port\n\nThe name of the serial port to be used for the connection.");
const QString BaudHelp = QStringLiteral("Baudrate\n\nConnection Baudrate.");
const QString DataBitsHelp =
    QStringLiteral("Data Bits\n\nNumber of data bits per transmitted character.");
const QString ParityHelp = QStringLiteral("Parity\n\nParity type to be used.");
const QString StopBitsHelp =
    QStringLiteral("Stop Bits\n\nNumber of stop bits per transmitted character.");
const QString SoftwareFlowHelp = QStringLiteral(
    "Software Supported Flow Control\n\nIf enabled, Brenvale actively halts data transmission of "
    "data (by buffering transmit data locally instead of passing it on to the serial port "
    "transmit buffer) when flow control conditions are detected (such as CTS being off or XOFF "
    "being active). This is the recommended setting for most use cases.\nTo let the serial port "
    "driver handle flow control instead, disable this option. This is the recommended setting "
    "for use cases where flow control timing is critical.");
const QString BlockKeysHelp = QStringLiteral(
    "Block Keystrokes while flow is halted\n\nIf enabled, keystrokes are blocked while transmit "
    "data flow is halted due to a flow control condition, and a beep is played instead to alert "
    "the user that keypresses are not currently being transmitted.\nDisable this option to allow "
    "keystrokes while data flow is halted. Keystrokes will be buffered in the transmit data "
    "buffer and sent to the serial port once data flow resumes.");

// Groups that setRescanEnabled switches off during a scan, looked up by name. They include groups
// of other pages, so renaming a group there means changing it here too.
const QStringList StateGroups{
    "GroupSerialOptions",   "GroupReceiveOptions",  "GroupCaptureText",
    "GroupTransmitOptions", "GroupTerminalOptions", "GroupSpecialHandling",
    "GroupSendString",      "GroupSendText",        "GroupMisc"};

// Gives -1 for a rate that is not in the list, which QComboBox::setCurrentIndex takes as choosing
// nothing.
int indexOf(const QList<int> &rates, int rate)
{
    return int(rates.indexOf(rate));
}

} // namespace

void SerialPortPage::build(OptionsForm &form)
{
    QWidget *canvas = form.canvas(0);
    QGroupBox *group =
        form.group(QStringLiteral("GroupSerialOptions"), QStringLiteral("Serial Port Options"),
                   {canvas, {5, 5, 326, 472}});
    buildLineSettings(form, group);
    buildFlowAndStates(form, group);
    NewBevelButton *info =
        form.bevel(QStringLiteral("BevelPortInfo"), QString(), {group, {294, 21, 22, 22}, 22});
    info->setMenuStyle(NewBevelButton::MenuArrowDown);
    // Keeps the button out of the Tab order and stops a click from taking the focus away from the
    // field in use.
    info->setFocusPolicy(Qt::NoFocus);
    connectHandlers();
}

// The port and baud rate pop-ups start without rows; GetSerialPorts and GetBaudRates supply them.
// Both have to run before fill, which looks for the stored values among the rows.
void SerialPortPage::buildLineSettings(OptionsForm &form, QWidget *g)
{
    form.label(QStringLiteral("LabPort"), QStringLiteral("Port:"), {g, {10, 22, 75, 20}, 0},
               PortHelp);
    form.popup(QStringLiteral("PopPort"), {}, 0, {g, {115, 25, 165, 20}, 1}, PortHelp);
    form.label(QStringLiteral("LabBaudrate"), QStringLiteral("Baudrate:"), {g, {10, 52, 75, 20}, 2},
               BaudHelp);
    form.popup(QStringLiteral("PopBaudrate"), {}, 8, {g, {115, 52, 155, 20}, 3}, BaudHelp);
    form.label(QStringLiteral("LabDataBits"), QStringLiteral("Data Bits:"),
               {g, {10, 82, 75, 20}, 4}, DataBitsHelp);
    // The row number is what gets stored, not the number of bits: "5" is 0 and "8" is 3. The order
    // of these rows must therefore stay as it is.
    form.popup(QStringLiteral("PopDataBits"), {"5", "6", "7", "8"}, 3, {g, {115, 82, 155, 20}, 5},
               DataBitsHelp);
    form.label(QStringLiteral("LabParity"), QStringLiteral("Parity:"), {g, {10, 112, 75, 20}, 6},
               ParityHelp);
    // fill finds the parity by its text and apply converts the text back, so these words have to
    // agree with SettingsConversions, while their order is free.
    form.popup(QStringLiteral("PopParity"), {"None", "Odd", "Even", "Space", "Mark"}, 0,
               {g, {115, 112, 155, 20}, 7}, ParityHelp);
    form.label(QStringLiteral("LabStopBits"), QStringLiteral("Stop Bits:"),
               {g, {10, 142, 75, 20}, 8}, StopBitsHelp);
    form.popup(QStringLiteral("PopStopBits"), {"1", "1.5", "2"}, 0, {g, {115, 142, 155, 20}, 9},
               StopBitsHelp);
}

void SerialPortPage::buildFlowAndStates(OptionsForm &form, QWidget *g)
{
    form.label(QStringLiteral("LabFlowControl"), QStringLiteral("Flow Control:"),
               {g, {10, 172, 100, 20}, 10},
               QStringLiteral("Flow Control\n\nDetermines the type of flow control."));
    const QString flowHelp[] = {
        QStringLiteral("CTS - Clear To Send\n\nEnables CTS Flow Control."),
        QStringLiteral("DTR - Data Terminal Ready\n\nEnables DTR Flow Control."),
        QStringLiteral("XON\n\nEnables XON/XOFF Flow Control.")};
    const int tops[] = {172, 196, 221};
    const char *captions[] = {"CTS", "DTR", "XON"};
    // One name with indexes 0 to 2 makes a control array: 0 is CTS, 1 is DTR and 2 is XON, with
    // tab positions 11, 12 and 13. fill, apply and chkFlowControl_Action rely on these indexes.
    for (int i = 0; i < 3; ++i)
        form.check(QStringLiteral("chkFlowControl"), QString::fromLatin1(captions[i]),
                   {g, {115, tops[i], 100, 20}, 11 + i}, flowHelp[i], i);
    form.button(QStringLiteral("btnRescan"), QStringLiteral("Re-Scan Serial Ports"),
                {g, {45, 437, 210, 20}, 15},
                QStringLiteral("Re-Scan Serial Ports\n\nRe-acquires the list of available serial "
                               "ports."));
    form.label(QStringLiteral("LabDefaultStates"),
               QStringLiteral("Initial Line States when Port opens:"), {g, {10, 311, 269, 20}, 17},
               QStringLiteral("Initial Line States when Port opens.\n\nDetermines the state of the "
                              "status lines when the port is opened. Note that this only has an "
                              "effect when the respective hardware flow control is disabled."));
    const struct
    {
        const char *canvas, *radio, *line;
        int top, tab;
        const char *flow;
    } pairs[] = {{"cvRadioDTR", "radioDTR", "DTR", 332, 18, "DTR"},
                 {"cvRadioRTS", "radioRTS", "RTS", 356, 19, "CTS"}};
    // Each pair of radio buttons gets a canvas of its own, because Qt makes radio buttons
    // exclusive among siblings. With one common parent, choosing a DTR state would clear the RTS
    // state.
    for (const auto &p : pairs) {
        const QString line = QString::fromLatin1(p.line);
        QWidget *holder = form.radioCanvas(
            QString::fromLatin1(p.canvas), {g, {10, p.top, 194, 22}, p.tab},
            QStringLiteral("%1 line state when Port opens.\n\nDetermines the state of the %1 "
                           "status line when the port is opened. Note that this only has an "
                           "effect when the %2 flow control is disabled.")
                .arg(line, QString::fromLatin1(p.flow)));
        // Index 0 is On and index 1 is Off. apply reads only button 0, so the state counts as on
        // exactly when that one is checked.
        const QString name = QString::fromLatin1(p.radio);
        form.radio(name, 0, line + " On", {holder, {1, 1, 84, 20}, 0});
        form.radio(name, 1, line + " Off", {holder, {97, 1, 84, 20}, 1});
    }
    form.check(QStringLiteral("chkUseSoftwareSupportedFlowControl"),
               QStringLiteral("Software Supported Flow Control"), {g, {10, 251, 306, 20}, 20},
               SoftwareFlowHelp);
    form.check(QStringLiteral("chkBlockKeystrokesWhileFlowHalted"),
               QStringLiteral("Block Keystrokes while flow is halted"), {g, {10, 275, 306, 20}, 21},
               BlockKeysHelp);
}

// currentIndexChanged and toggled report changes made by code as well as by the user, which is why
// the handlers look at d.GUISet. The dialog is the context object, so the page must live as long
// as its controls can send signals.
void SerialPortPage::connectHandlers()
{
    QObject::connect(d.PopPort(), &QComboBox::currentIndexChanged, &d,
                     [this] { PopPort_Change(); });
    QObject::connect(d.PopBaudrate(), &QComboBox::currentIndexChanged, &d,
                     [this] { PopBaudrate_Change(); });
    for (QComboBox *popup : {d.PopDataBits(), d.PopParity(), d.PopStopBits()})
        QObject::connect(popup, &QComboBox::currentIndexChanged, &d,
                         [this] { lineSetting_Change(); });
    for (int i = 0; i < 3; ++i)
        QObject::connect(d.chkFlowControl(i), &QCheckBox::toggled, &d,
                         [this, i] { chkFlowControl_Action(i); });
    QObject::connect(d.btnRescan(), &QPushButton::clicked, &d, [this] { btnRescan_Action(); });
    QObject::connect(d.BevelPortInfo(), &NewBevelButton::MenuSelected, &d,
                     [this](QAction *item) { BevelPortInfo_MenuSelected(item); });
}

// Needs the rows of the port and baud rate pop-ups to be in place. A stored port, parity, stop bit
// or data bit value without a matching row leaves that pop-up as it was, whereas an unknown baud
// rate clears the choice.
void SerialPortPage::fill(TerminalOptionsHost &w)
{
    QComboBox *ports = d.PopPort();
    const int row =
        OptionLists::rowOfPort(OptionsForm::rows(ports), d.edited().connection.PortName);
    if (row >= 0)
        ports->setCurrentIndex(row);
    // Called directly because the pop-up's handler does not run when the row stays the same, and
    // returns before this step while d.GUISet is set.
    UpdatePortBevelButton();
    d.PopBaudrate()->setCurrentIndex(
        indexOf(w.terminalCore().link().BaudRates, d.edited().connection.BaudRate));
    // Comes after the pop-up is set, because its handler writes d.BaudRate from the row's text.
    // This puts the stored rate back even when it is not in the list and no row is chosen.
    d.BaudRate = d.edited().connection.BaudRate;
    if (d.edited().connection.DataBits >= 0 &&
        d.edited().connection.DataBits < d.PopDataBits()->count())
        d.PopDataBits()->setCurrentIndex(d.edited().connection.DataBits);
    // MatchFixedString compares the whole text without regard to case. The stop bits below use the
    // default exact match, so "1" does not find "1.5".
    const int parity = d.PopParity()->findText(
        SettingsConversions::c_Parity_val2str(d.edited().connection.Parity, true),
        Qt::MatchFixedString);
    if (parity >= 0)
        d.PopParity()->setCurrentIndex(parity);
    const int stop = d.PopStopBits()->findText(
        SettingsConversions::c_StopBits_val2str(d.edited().connection.StopBits));
    if (stop >= 0)
        d.PopStopBits()->setCurrentIndex(stop);
    d.chkFlowControl(0)->setChecked(d.edited().connection.FlowControlCTS);
    d.chkFlowControl(1)->setChecked(d.edited().connection.FlowControlDTR);
    d.chkFlowControl(2)->setChecked(d.edited().connection.FlowControlXON);
    // Checking one button of a pair clears the other, so only the wanted one has to be set.
    d.radioDTR(d.edited().connection.DTRDefaultState ? 0 : 1)->setChecked(true);
    d.radioRTS(d.edited().connection.RTSDefaultState ? 0 : 1)->setChecked(true);
    d.chkUseSoftwareSupportedFlowControl()->setChecked(
        d.edited().connection.UseSoftwareSupportedFlowControl);
    d.chkBlockKeystrokesWhileFlowHalted()->setChecked(
        d.edited().connection.BlockKeystrokesWhileFlowHalted);
}

// A window whose port matches no row keeps its port: nothing chosen is no new port.
void SerialPortPage::apply(TerminalOptionsHost &w)
{
    if (d.PopPort()->currentIndex() >= 0) {
        // A row may hold more than the port's name, so only its first word is stored.
        const QString port = OptionLists::firstWord(d.PopPort()->currentText());
        // Compared before PortName is overwritten, or no difference could be found. A mere change
        // of case is not another port and leaves LostPort alone.
        if (port.compare(d.edited().connection.PortName, Qt::CaseInsensitive) != 0)
            w.terminalCore().link().LostPort = false;
        d.edited().connection.PortName = port;
    }
    const int rate = d.PopBaudrate()->currentIndex();
    // The pop-up can have rows beyond the rates, such as "Custom...", and these have no entry in
    // BaudRates. With 12 rates, row 11 is the last one accepted; row 12 keeps the earlier rate.
    if (rate >= 0 && rate < w.terminalCore().link().BaudRates.size())
        d.edited().connection.BaudRate = w.terminalCore().link().BaudRates.at(rate);
    if (d.PopDataBits()->currentIndex() >= 0)
        d.edited().connection.DataBits = d.PopDataBits()->currentIndex();
    d.edited().connection.Parity =
        int(SettingsConversions::c_Parity_str2val(d.PopParity()->currentText()));
    d.edited().connection.StopBits =
        int(SettingsConversions::c_StopBits_str2val(d.PopStopBits()->currentText()));
    d.edited().connection.FlowControlCTS = d.chkFlowControl(0)->isChecked();
    d.edited().connection.FlowControlDTR = d.chkFlowControl(1)->isChecked();
    d.edited().connection.FlowControlXON = d.chkFlowControl(2)->isChecked();
    d.edited().connection.DTRDefaultState = d.radioDTR(0)->isChecked();
    d.edited().connection.RTSDefaultState = d.radioRTS(0)->isChecked();
    d.edited().connection.UseSoftwareSupportedFlowControl =
        d.chkUseSoftwareSupportedFlowControl()->isChecked();
    d.edited().connection.BlockKeystrokesWhileFlowHalted =
        d.chkBlockKeystrokesWhileFlowHalted()->isChecked();
}

// Only rebuilds the rows from AppState's present list, without a new scan. Nothing is chosen
// afterwards, so the caller has to select a row. It also leaves d.GUISet false, whatever it was
// before, so a caller that selects silently must set it again.
void SerialPortPage::GetSerialPorts()
{
    d.GUISet = true;
    AppState *app = AppState::instance();
    const QList<PortObject> ports = app ? app->Ports : QList<PortObject>();
    // A custom path that the catalogue lists is that port's row, not a second one.
    const bool listed = std::any_of(ports.begin(), ports.end(), [this](const PortObject &port) {
        return port.Name.compare(d.mCustomPortName, Qt::CaseInsensitive) == 0;
    });
    OptionsForm::setRows(
        d.PopPort(),
        OptionLists::portRows(ports, listed ? QString() : d.mCustomPortName, d.mTCPconfigStr));
    d.GUISet = false;
}

// The host reads its rates first, as the rows are made from that list and must match it position
// by position. The former choice is lost; afterCustomRate restores one through selectRate.
void SerialPortPage::GetBaudRates()
{
    d.host()->readBaudRates();
    OptionsForm::setRows(d.PopBaudrate(),
                         OptionLists::baudRateRows(d.host()->terminalCore().link().BaudRates));
}

// Gives the information button a menu for the chosen port. With no row chosen or an empty port
// list the present menu stays.
void SerialPortPage::UpdatePortBevelButton()
{
    const int row = d.PopPort()->currentIndex();
    AppState *app = AppState::instance();
    if (row < 0 || !app || app->Ports.isEmpty())
        return;
    auto *menu = new QMenu(d.BevelPortInfo());
    // Catalogue ports come first in the pop-up, in the order of Ports. With 3 ports, row 2 shows
    // the details of Ports.at(2), while row 3 and beyond, such as a TCP or custom entry, has no
    // details to show.
    const QStringList items =
        row < app->Ports.size()
            ? OptionLists::portInformation(app->Ports.at(row))
            : QStringList{QStringLiteral("Serial Port information unavailable")};
    for (const QString &item : items)
        menu->addAction(item);
    // Menus made here are children of the button and would pile up with each change of port. The
    // parent test spares a menu owned by something else, and deleteLater lets one that is still
    // handling an event finish first.
    if (QMenu *old = d.BevelPortInfo()->Menu(); old && old->parent() == d.BevelPortInfo())
        old->deleteLater();
    d.BevelPortInfo()->setMenu(menu);
}

// Starts from the application's font each time, so the reduction never adds up and a shorter name
// gets the full size back. At a width of 165 pixels, text wider than 125 is reduced: a 13 point
// font becomes 11 point.
void SerialPortPage::AdjustPopMenuTextSize()
{
    QComboBox *ports = d.PopPort();
    QFont font = QApplication::font(ports);
    const int width = QFontMetrics(font).horizontalAdvance(ports->currentText());
    if (width > ports->width() - 40)
        font.setPointSizeF(font.pointSizeF() * 11 / 13);
    ports->setFont(font);
}

// The font is fitted even while d.GUISet is set, since the shown text has changed either way. The
// two entries that open a dialog are recognised by their text, which must equal the rows made by
// OptionLists::portRows.
void SerialPortPage::PopPort_Change()
{
    AdjustPopMenuTextSize();
    if (d.GUISet)
        return;
    const QString text = d.PopPort()->currentText();
    if (text == QLatin1String("TCP Connection..."))
        askForTcpEndpoint();
    else if (text == QLatin1String("Custom..."))
        askForCustomPort();
    else
        portChosen();
}

// open returns at once, so nothing may be done with the result here. finished comes after both OK
// and Cancel, and afterPortDialog tells them apart by the content of d.mTCPconfigStr.
void SerialPortPage::askForTcpEndpoint()
{
    auto *dialog = new winTCPconfig(&d);
    QObject::connect(dialog, &QDialog::finished, &d, [this] { afterPortDialog(true); });
    dialog->open();
}

void SerialPortPage::askForCustomPort()
{
    auto *dialog = new winCustomPort(&d);
    QObject::connect(dialog, &QDialog::finished, &d, [this] { afterPortDialog(false); });
    dialog->open();
}

// After either port dialog: a cancelled entry falls back to the window's own port, the rows are
// rebuilt and the entered port is chosen.
void SerialPortPage::afterPortDialog(bool tcp)
{
    // The options dialog may be closing along with its child dialog; its controls are then left
    // alone.
    if (d.isClosing)
        return;
    const QString windowPort = d.host()->terminalCore().settings().connection.PortName;
    if (tcp && d.mTCPconfigStr.isEmpty() && TCPconfig::GetTCPconfig(windowPort))
        d.mTCPconfigStr = windowPort;
    if (!tcp && d.mCustomPortName.isEmpty())
        d.mCustomPortName = windowPort;
    // A terminal device named here joins the catalogue as a port like any other.
    if (AppState *app = AppState::instance();
        app && !tcp && d.mCustomPortName.startsWith(QLatin1Char('/')))
        app->IsPortAvailable(d.mCustomPortName);
    GetSerialPorts();
    // Set again because GetSerialPorts has cleared it. The selection below then does not pass
    // through the choice handling of PopPort_Change, which could open a dialog once more.
    d.GUISet = true;
    const QStringList rows = OptionsForm::rows(d.PopPort());
    const int row =
        tcp ? int(rows.indexOf(d.mTCPconfigStr)) : OptionLists::rowOfPort(rows, d.mCustomPortName);
    // Dividers appear in the rows as empty texts, so searching for an empty TCP entry could hit a
    // divider. In that case -1 is used and nothing is chosen.
    d.PopPort()->setCurrentIndex(d.mTCPconfigStr.isEmpty() && tcp ? -1 : row);
    d.GUISet = false;
    // The rows were replaced without a signal, and selecting the same index sends none either, so
    // the font and the follow-up of a choice are handled directly.
    AdjustPopMenuTextSize();
    portChosen();
}

void SerialPortPage::portChosen()
{
    UpdatePortBevelButton();
    d.PortSettingsChanged = true;
}

void SerialPortPage::PopBaudrate_Change()
{
    if (d.PopBaudrate()->currentText() == QLatin1String("Custom...")) {
        auto *dialog = new winBaudRate(&d, d.BaudRate);
        QObject::connect(dialog, &QDialog::finished, &d, [this] { afterCustomRate(); });
        dialog->open();
        return;
    }
    d.BaudRate = int(OptionValues::whole(d.PopBaudrate()->currentText()));
    if (!d.GUISet)
        d.PortSettingsChanged = true;
}

void SerialPortPage::afterCustomRate()
{
    if (d.isClosing)
        return;
    TerminalOptionsHost &w = *d.host();
    if (d.CustomBaudRate >= 1) {
        // The rate is handed to the link before the list is read again, since selectRate can only
        // find it if the new list contains it.
        w.terminalCore().link().CustomBaudrate = d.CustomBaudRate;
        GetBaudRates();
        selectRate(w.terminalCore().link().CustomBaudrate);
    } else {
        // No rate was entered, so the pop-up leaves "Custom..." for the rate used before. With
        // d.BaudRate at 9600, the row of 9600 is chosen again.
        selectRate(d.BaudRate);
    }
    if (!d.GUISet)
        d.PortSettingsChanged = true;
}

// Selecting runs the pop-up's handler, which takes the rate into BaudRate; a rate that is not
// listed leaves no row chosen.
void SerialPortPage::selectRate(int rate)
{
    QComboBox *rates = d.PopBaudrate();
    const int row = indexOf(d.host()->terminalCore().link().BaudRates, rate);
    // setCurrentIndex sends no signal when the row does not change, so the handler is called by
    // hand to bring d.BaudRate up to date.
    if (rates->currentIndex() == row)
        PopBaudrate_Change();
    else
        rates->setCurrentIndex(row);
}

// Only marks the change; the values themselves are read from the pop-ups in apply.
void SerialPortPage::lineSetting_Change()
{
    if (!d.GUISet)
        d.PortSettingsChanged = true;
}

// Hardware flow control and XON/XOFF exclude each other; CTS and DTR may go together.
void SerialPortPage::chkFlowControl_Action(int index)
{
    // Only ticking clears others. With CTS and DTR ticked, ticking XON clears both; each cleared
    // box runs this handler again, finds itself unticked and goes no further than the change mark.
    if (d.chkFlowControl(index)->isChecked()) {
        if (index == 2) {
            d.chkFlowControl(0)->setChecked(false);
            d.chkFlowControl(1)->setChecked(false);
        } else {
            d.chkFlowControl(2)->setChecked(false);
        }
    }
    if (!d.GUISet)
        d.PortSettingsChanged = true;
}

// Keeps the dialog from being edited or closed by its buttons during a scan. A group that is not
// registered is skipped, so pages without controls do no harm. Each call with false needs a later
// one with true.
void SerialPortPage::setRescanEnabled(bool enabled)
{
    for (const QString &name : StateGroups) {
        if (QWidget *group = d.controlByName(name))
            group->setEnabled(enabled);
    }
    d.btnCancel()->setEnabled(enabled);
    d.btnRescan()->setEnabled(enabled);
    d.btnOK()->setEnabled(enabled);
}

// The ports are enumerated again; the chosen port stays chosen by its name, so that a port added
// or removed before it never puts another port in its place. A port that is gone leaves nothing
// chosen.
void SerialPortPage::btnRescan_Action()
{
    setRescanEnabled(false);
    // Paints immediately, because the scan runs in this same handler and the event loop cannot
    // draw the disabled controls until it is over.
    d.repaint();
    QComboBox *ports = d.PopPort();
    const int previous = ports->currentIndex();
    // The name has to be taken before the rows are replaced, as GetSerialPorts leaves nothing
    // chosen.
    const QString chosen = previous >= 0 ? OptionLists::firstWord(ports->currentText()) : QString();
    // Override cursors are stacked in Qt, so each one set needs its restore; a return added
    // between the two would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (AppState *app = AppState::instance())
        app->GetSerialPorts(false, false);
    GetSerialPorts();
    // Choosing the same port again is not a change by the user, so PortSettingsChanged must stay
    // as it is.
    d.GUISet = true;
    ports->setCurrentIndex(
        chosen.isEmpty() ? -1 : OptionLists::rowOfPort(OptionsForm::rows(ports), chosen));
    d.GUISet = false;
    setRescanEnabled(true);
    QApplication::restoreOverrideCursor();
}

// Picking a speed in the information menu sets it as the baud rate. The text only tells which
// speed is meant; the number comes from the port, so "Rated Speed: " must match the wording of
// OptionLists::portInformation. Rows beyond the catalogue have no port to ask and are ignored.
void SerialPortPage::BevelPortInfo_MenuSelected(QAction *item)
{
    AppState *app = AppState::instance();
    const int row = d.PopPort()->currentIndex();
    if (!app || !item || row < 0 || row >= app->Ports.size())
        return;
    const PortObject &port = app->Ports.at(row);
    const QString text = item->text();
    int speed = 0;
    if (text.contains(QLatin1String("Rated Speed: ")))
        speed = port.RatedSpeed;
    else if (text.contains(QLatin1String("Maximum Speed: ")))
        speed = port.MaximumSpeed;
    // A speed the system does not tell (0) chooses nothing, nor does one the list lacks.
    const int rate = speed > 0 ? indexOf(d.host()->terminalCore().link().BaudRates, speed) : -1;
    // Selecting the row runs PopBaudrate_Change, which takes over the rate and marks the change.
    if (rate >= 0)
        d.PopBaudrate()->setCurrentIndex(rate);
}
