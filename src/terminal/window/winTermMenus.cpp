// The terminal window's menu commands and its part of the menu enabling.
#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/WindowToolbar.h"
#include "terminal/window/winTerm.h"

#include "common/FileLocation.h"
#include "connection/DataConnection.h"
#include "controls/LED.h"
#include "controls/NewEditField.h"
#include "core/TerminalCore.h"
#include "menus/Menu.h"
#include "menus/TerminalMenuState.h"
#include "receive/CircularStringBuffer.h"
#include "stores/AppState.h"
#include "terminal/HexView.h"
#include "terminal/window/TxMacroSession.h"
#include "terminal/window/WindowCapture.h"
#include "terminal/window/WindowChart.h"
#include "terminal/window/WindowDialogs.h"
#include "terminal/window/WindowMacros.h"
#include "terminal/window/WindowPrinting.h"
#include "terminal/window/WindowTransfer.h"
#include "terminal/window/WindowTransmit.h"
#include "transfer/FileTransferState.h"
#include "transmit/TransmitThread.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>

#include <functional>

namespace {

using Command = std::function<bool(winTerm *)>;

// Wraps a function without a result into a Command that reports true, meaning the item was
// handled. Entries written without it pass on their own result, so they can report that nothing
// was done.
template<class F>
Command run(F f)
{
    return [f](winTerm *w) {
        f(w);
        return true;
    };
}

// Steps one axis in or out and then redraws, as the four zoom entries in the view table need both.
void zoom(winTerm *w, bool xAxis, bool in)
{
    w->chart().ChartZoomStep(xAxis, in);
    w->DoRefresh();
}

// The setting flips in each view, but only modes 0 and 3 are redrawn for it. Plain text is also
// entered anew through SwitchViewerMode(), before the redraw.
void toggleWrap(winTerm *w)
{
    w->core().settings().view.WrapPlainText = !w->core().settings().view.WrapPlainText;
    if (w->core().settings().view.ViewerMode == 0)
        w->SwitchViewerMode(0);
    if (w->core().settings().view.ViewerMode == 0 || w->core().settings().view.ViewerMode == 3)
        w->DoRefresh();
}

// Maps item names to actions. The table is built at the first call and then shared by all terminal
// windows, which works because an action gets its window as an argument and captures none. A name
// should stand in just one of the three tables, since findCommand() stops at the first match.
const QHash<QString, Command> &fileAndEditCommands()
{
    static const QHash<QString, Command> commands = {
        {"FileCloseWindow", run([](winTerm *w) { w->Close(); })},
        {"FileSave", run([](winTerm *w) { w->DoSave(); })},
        {"FileSaveAs", run([](winTerm *w) { w->SaveSettings(w->WindowTitle(), true, false); })},
        {"FileSaveAsDefault", run([](winTerm *w) { w->SaveSettings(QString(), false, true); })},
        {"FileOpenSettingsLocation",
         run([](winTerm *w) { FileLocation::show(w->core().flags().Document, &AppState::Warn); })},
        {"FilePrint", run([](winTerm *w) { w->printing().DoPrint(true); })},
        {"FilePageSetup", run([](winTerm *w) { w->printing().DoPageSetup(); })},
        {"EditCopy", run([](winTerm *w) { w->dataViews().DoCopy(); })},
        {"EditPaste", run([](winTerm *w) { w->transmit().PasteText(); })},
        {"EditSelectAll", [](winTerm *w) { return w->dataViews()._EditSelectAll_Action(); }},
        {"FindFind", [](winTerm *w) { return w->printing()._FindFind_Action(); }},
        {"FindFindNext", [](winTerm *w) { return w->printing()._FindFindNext_Action(); }},
    };
    return commands;
}

// Commands for the connection, transfers, capture and macros. Where one item does two opposite
// things, the current state picks the side at the moment of the click.
const QHash<QString, Command> &connectionCommands()
{
    static const QHash<QString, Command> commands = {
        // Decided from the connection's state, not from the caption the item shows.
        {"ConnectionConnect", run([](winTerm *w) {
             // An open port is disconnected, a closed one connected.
             w->core().link().PortOpen ? w->connection().DoDisconnect()
                                       : w->connection().DoConnect();
         })},
        {"ConnectionOptions", run([](winTerm *w) { w->DoOptions(false); })},
        {"ConnectionResetPort", run([](winTerm *w) { w->connection().DoReset(); })},
        {"ConnectionSendBreak", run([](winTerm *w) { w->connection().SendBreak(0); })},
        {"ConnectionFlushSerialPort", run([](winTerm *w) { w->connection().DoFlush(); })},
        {"ConnectionToggleRTS", run([](winTerm *w) {
             // With the port closed the toggle does nothing, yet the item still counts as handled
             // because run() reports true. The same holds for DTR and break below.
             if (w->core().link().PortOpen)
                 w->connection().SetRTS(!w->connection().GetRTS());
         })},
        {"ConnectionToggleDTR", run([](winTerm *w) {
             if (w->core().link().PortOpen)
                 w->connection().SetDTR(!w->connection().GetDTR());
         })},
        {"ConnectionToggleBreak", run([](winTerm *w) {
             if (w->core().link().PortOpen)
                 w->connection().DoToggleBreak();
         })},
        {"ConnectionSendString", run([](winTerm *w) { w->transmit().ShowSendString(); })},
        {"ConnectionSendFiles", run([](winTerm *w) { w->transfer().DoSendFiles(false); })},
        {"ConnectionSendAgain", run([](winTerm *w) { w->transfer().DoSendFiles(true); })},
        {"ConnectionReceiveFiles", run([](winTerm *w) { w->transfer().DoReceiveFiles(false); })},
        {"ConnectionReceiveAgain", run([](winTerm *w) { w->transfer().DoReceiveFiles(true); })},
        // Decided from the capture's state, not from the caption.
        {"CapturetoTextfileStart", run([](winTerm *w) {
             // An open stream means a capture already exists, so the item resumes it instead of
             // starting a second one.
             w->core().capture().CaptureStream ? w->capture().ResumeCapture()
                                               : w->capture().DoStartCapture();
         })},
        {"CapturetoTextFileAppend", run([](winTerm *w) { w->capture().DoAppendCapture(); })},
        {"CapturetoTextfilePause", run([](winTerm *w) { w->capture().PauseCapture(); })},
        {"CapturetoTextfileStop", run([](winTerm *w) { w->capture().StopCapture(); })},
        {"MacrosManageMacros", run([](winTerm *w) { w->macros().ShowMacroManager(); })},
    };
    return commands;
}

// The three view items pass the mode numbers used throughout: 0 for plain text, 1 for hex and 2
// for the chart.
const QHash<QString, Command> &viewCommands()
{
    static const QHash<QString, Command> commands = {
        {"ViewPlainText", run([](winTerm *w) { w->SwitchViewerMode(0); })},
        {"ViewHex", run([](winTerm *w) { w->SwitchViewerMode(1); })},
        {"ViewChart", run([](winTerm *w) { w->SwitchViewerMode(2); })},
        {"ViewWrapText", run(toggleWrap)},
        {"ZoomChartZoominX", run([](winTerm *w) { zoom(w, true, true); })},
        {"ZoomChartZoomoutX", run([](winTerm *w) { zoom(w, true, false); })},
        {"ZoomChartZoominY", run([](winTerm *w) { zoom(w, false, true); })},
        {"ZoomChartZoomoutY", run([](winTerm *w) { zoom(w, false, false); })},
        {"ZoomChartZoomAll", run([](winTerm *w) {
             // The stored zoom levels are reset before the graph is zoomed and the view redrawn,
             // so the redraw already finds the new state.
             w->chart().chartZoom().resetLevels();
             w->ZoomGraph(-1, true);
             w->DoRefresh();
         })},
        {"ViewScroll", run([](winTerm *w) { w->dataViews().DoPauseDisplay(!w->PauseDisplay()); })},
        {"ViewTimeStamps",
         run([](winTerm *w) { w->DoTimestamps(!w->core().settings().stamps.RXDataTimeStamp); })},
        {"EditClearData", run([](winTerm *w) {
             // The display is switched on before the data is cleared.
             w->dataViews().setDisplayOn(true);
             w->dataViews().DoClear();
         })},
    };
    return commands;
}

// Looks through the three tables in turn and returns null for an unknown name. The pointer stays
// valid after the call, because the tables are static and don't change once built.
const Command *findCommand(const QString &name)
{
    for (const auto *table : {&fileAndEditCommands(), &connectionCommands(), &viewCommands()}) {
        const auto it = table->constFind(name);
        if (it != table->cend())
            return &it.value();
    }
    return nullptr;
}

} // namespace

// Tells only that the name is known, not that the command could do anything in the present state.
bool winTerm::HandlesMenuItem(const QString &name) const
{
    return findCommand(name) != nullptr;
}

// False has two meanings here: the name is in none of the tables, or its command ran and reported
// false.
bool winTerm::MenuItemAction(const QString &name)
{
    const Command *command = findCommand(name);
    return command && (*command)(this);
}

// Gathers what the menu rules need into one plain value, so that TerminalMenuEnabling::apply() can
// decide without touching the window. It is a snapshot and has to be taken anew for each enabling.
TerminalMenuState winTerm::menuState() const
{
    TerminalMenuState s;
    s.hasDocument = !core().flags().Document.isEmpty();
    s.viewerMode = core().settings().view.ViewerMode;
    s.hexSelectionStart = dataViews().hexView().HexCharClicked()[0];
    // The text view may be absent, which counts as no selection.
    s.textSelected = dataViews().txtData() && dataViews().txtData()->textCursor().hasSelection();
    s.chartTraceCount = chart().chartTraceCount();
    s.chartFirstTracePoints = chart().chartFirstTracePoints();
    // Asks the window system for the keys held right now; the state known from the last event
    // could be out of date when a menu opens.
    s.shiftDown = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    s.portOpen = core().link().PortOpen;
    s.connectionType = connectionType();
    s.flowControlCTS = core().settings().connection.FlowControlCTS;
    s.flowControlDTR = core().settings().connection.FlowControlDTR;
    s.breakIsSet = core().flow().BreakIsSet;
    s.sentFiles = transfer().fileTransfer().files();
    s.receiveFolder = transfer().fileTransfer().ReceiveFolderitem();
    // Lamp 0 is RTS and lamp 2 is DTR, as in CheckLineStates(). A lamp that doesn't exist gives an
    // empty picture.
    s.rtsLamp = LEDStat(0) ? LEDStat(0)->GetPic() : PictureRef();
    s.dtrLamp = LEDStat(2) ? LEDStat(2)->GetPic() : PictureRef();
    s.captureOpen = core().capture().CaptureStream != nullptr;
    s.captureEnabled = core().capture().CaptureEnabled;
    s.wrapPlainText = core().settings().view.WrapPlainText;
    s.chartXAutoLimits = core().settings().chart.ChartXAutoLimits;
    s.chartYAutoLimits = core().settings().chart.ChartYAutoLimits;
    s.zoomLevelX = chart().chartZoom().GraphZoomLevelX();
    s.zoomLevelY = chart().chartZoom().GraphZoomLevelY();
    s.pauseDisplay = PauseDisplay();
    s.timeStamps = core().settings().stamps.RXDataTimeStamp;
    // Without a receive buffer both length and size read 0, so the rules need no separate case for
    // it.
    s.rxLength = core().RXBuffer() ? core().RXBuffer()->DataLength() : 0;
    s.rxSize = core().RXBuffer() ? core().RXBuffer()->Size() : 0;
    return s;
}

// Fits the shared bar to this window: item states first, then the view shortcut, then the macros
// menu, which is built again with this window's entries.
void winTerm::EnableMenuItems(Menu &bar)
{
    TerminalMenuEnabling::apply(menuState(), bar);
    // The bar is shared: the cycling shortcut follows the view of the window in front.
    if (core().settings().view.ViewerMode < 3)
        moveViewCycleShortcut(core().settings().view.ViewerMode);
    const AppState *app = AppState::instance();
    // Function keys for macros win over the general switch: with both preferences on the result is
    // true, with only Pref_DisableShortCuts on it is false.
    const bool shortcuts = app->Pref_TxMacroUseFkeys || !app->Pref_DisableShortCuts;
    macros().BuildMacrosMenu(bar.menu(QStringLiteral("MacrosMenu")), shortcuts);
}

void winTerm::installMenuBar()
{
    // QMainWindow deletes the bar it holds when a new one is set, so a window that already has one
    // is left alone and repeated calls do no harm.
    if (!menuWidget())
        setMenuBar(Menu::instance()->barFor(this));
}

// Gives 0 when there is no port, so callers that must tell the two cases apart have to test
// tPort() themselves, as buildQuickMenu() does.
int winTerm::connectionType() const
{
    const DataConnection *port = tPort();
    return port ? int(port->ConnectionType()) : 0;
}

// Time stamps on received data: a saved setting, so the window counts as changed.
void winTerm::DoTimestamps(bool on)
{
    // Stored before the buttons are updated, so they are brought up to date with the new value in
    // place.
    core().settings().stamps.RXDataTimeStamp = on;
    setContentsChanged(true);
    toolbar().UpdateTimeStampButtons();
}
