// The terminal window's menu commands and its part of the menu enabling.
#include "terminal/winTerm.h"

#include "app/App.h"
#include "app/Globals.h"
#include "controls/LED.h"
#include "menus/Menu.h"
#include "menus/TerminalMenuState.h"
#include "terminal/HexView.h"
#include "terminal/receive/CircularStringBuffer.h"
#include "terminal/winTermOps.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>

#include <functional>

namespace {

using Command = std::function<bool(winTerm *)>;

// Wraps a callable that reports nothing as a Command that returns true. A command made this way
// therefore counts as handled even when its own condition made it do nothing, such as a line
// toggle with the port closed.
template<class F>
Command run(F f)
{
    return [f](winTerm *w) {
        f(w);
        return true;
    };
}

// Doubles the level, so 1 becomes 2 and then 4. The level is a reference to the window's own field
// and is changed before the zoom and the refresh, which may read it.
void zoomIn(winTerm *w, int &level, int kind)
{
    level *= 2;
    winTermOps::ZoomGraph(w, kind, true);
    w->DoRefresh();
}

void zoomOut(winTerm *w, int &level, int kind)
{
    // Halves and drops the fraction, but never goes below 1: 8 becomes 4, 3 becomes 1, and 1 stays
    // 1.
    level = std::max(1, int(level / 2.0));
    // On reaching level 1 ZoomGraph is not called, and only the refresh follows.
    if (level > 1)
        winTermOps::ZoomGraph(w, kind, true);
    w->DoRefresh();
}

// The setting is flipped first, so that the mode switch and the refresh below already run with the
// new value.
void toggleWrap(winTerm *w)
{
    winTermOps::setWrapPlainText(w, !winTermOps::wrapPlainText(w));
    if (w->ViewerMode == 0)
        w->SwitchViewerMode(0);
    // ViewerMode is read again after the switch. Modes 1 and 2 get no refresh, though the new
    // setting is kept for later.
    if (w->ViewerMode == 0 || w->ViewerMode == 3)
        w->DoRefresh();
}

// Works in viewer mode 1 only. It goes into the table without run, so its false reaches
// MenuItemAction and tells the caller that the command was not handled here.
bool selectAll(winTerm *w)
{
    if (w->ViewerMode != 1)
        return false;
    const qint64 length = w->RXBuffer ? w->RXBuffer->DataLength() : 0;
    // Both ends are inclusive byte positions: 16 received bytes give 0 to 15.
    w->HexCharClicked = {0, int(length - 1)};
    if (HexView *list = w->listData())
        list->viewport()->update();
    return true;
}

const QHash<QString, Command> &fileAndEditCommands()
{
    // Built once, on the first call, and unchanged afterwards. That is why findCommand can hand
    // out pointers to its entries.
    static const QHash<QString, Command> commands = {
        {"FileCloseWindow", run([](winTerm *w) { w->Close(); })},
        {"FileSave", run([](winTerm *w) { w->DoSave(); })},
        {"FileSaveAs", run([](winTerm *w) { w->SaveSettings(w->WindowTitle(), true, false); })},
        {"FileSaveAsDefault", run([](winTerm *w) { w->SaveSettings(QString(), false, true); })},
        {"FileOpenSettingsLocation", run([](winTerm *w) {
             if (!w->Document.isEmpty())
                 Globals::Reveal(w->Document);
         })},
        {"FilePrint", run([](winTerm *w) { winTermOps::DoPrint(w, true); })},
        {"FilePageSetup", run(winTermOps::DoPageSetup)},
        {"EditCopy", run(winTermOps::DoCopy)},
        {"EditPaste", run([](winTerm *w) { w->PasteText(); })},
        {"EditSelectAll", selectAll},
        {"FindFind", run(winTermOps::openFind)},
        {"FindFindNext", run(winTermOps::DoFindNext)},
    };
    return commands;
}

const QHash<QString, Command> &connectionCommands()
{
    using namespace winTermOps;
    // Unqualified names in this table mean the winTermOps functions; calls through w reach the
    // window's own methods.
    static const QHash<QString, Command> commands = {
        // Decided from the connection's state, not from the caption the item shows.
        {"ConnectionConnect",
         run([](winTerm *w) { w->PortOpen ? DoDisconnect(w) : DoConnect(w); })},
        {"ConnectionOptions", run([](winTerm *w) {
             // The Alt key is queried when the command runs, not when the table is built.
             DoOptions(w, QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier);
         })},
        {"ConnectionResetPort", run(DoReset)},
        {"ConnectionSendBreak", run([](winTerm *w) { SendBreak(w, 0); })},
        {"ConnectionFlushSerialPort", run(DoFlush)},
        {"ConnectionToggleRTS", run([](winTerm *w) {
             // RTS, DTR and break are toggled only while the port is open.
             if (w->PortOpen)
                 SetRTS(w, !GetRTS(w));
         })},
        {"ConnectionToggleDTR", run([](winTerm *w) {
             if (w->PortOpen)
                 SetDTR(w, !GetDTR(w));
         })},
        {"ConnectionToggleBreak", run([](winTerm *w) {
             if (w->PortOpen)
                 DoToggleBreak(w);
         })},
        {"ConnectionSendString", run(openSendString)},
        {"ConnectionSendFiles", run([](winTerm *w) { DoSendFiles(w, false); })},
        {"ConnectionSendAgain", run([](winTerm *w) { DoSendFiles(w, true); })},
        {"ConnectionReceiveFiles", run([](winTerm *w) { DoReceiveFiles(w, false); })},
        {"ConnectionReceiveAgain", run([](winTerm *w) { DoReceiveFiles(w, true); })},
        {"CapturetoTextfileStart",
         run([](winTerm *w) { captureOpen(w) ? ResumeCapture(w) : DoStartCapture(w); })},
        {"CapturetoTextFileAppend", run(DoAppendCapture)},
        {"CapturetoTextfilePause", run(PauseCapture)},
        {"CapturetoTextfileStop", run([](winTerm *w) { w->StopCapture(); })},
        {"MacrosManageMacros", run(openMacroManager)},
    };
    return commands;
}

const QHash<QString, Command> &viewCommands()
{
    using namespace winTermOps;
    static const QHash<QString, Command> commands = {
        {"ViewPlainText", run([](winTerm *w) { w->SwitchViewerMode(0); })},
        {"ViewHex", run([](winTerm *w) { w->SwitchViewerMode(1); })},
        {"ViewChart", run([](winTerm *w) { w->SwitchViewerMode(2); })},
        {"ViewWrapText", run(toggleWrap)},
        {"ZoomChartZoominX", run([](winTerm *w) { zoomIn(w, w->GraphZoomLevelX, 1); })},
        {"ZoomChartZoomoutX", run([](winTerm *w) { zoomOut(w, w->GraphZoomLevelX, 0); })},
        {"ZoomChartZoominY", run([](winTerm *w) { zoomIn(w, w->GraphZoomLevelY, 3); })},
        {"ZoomChartZoomoutY", run([](winTerm *w) { zoomOut(w, w->GraphZoomLevelY, 2); })},
        {"ZoomChartZoomAll", run([](winTerm *w) {
             // Both levels go back to 1 before the zoom call. The kind -1 stands for both axes,
             // where the entries above pass 1 and 0 for X in and out, and 3 and 2 for Y.
             w->GraphZoomLevelX = 1;
             w->GraphZoomLevelY = 1;
             ZoomGraph(w, -1, true);
             w->DoRefresh();
         })},
        {"ViewScroll", run([](winTerm *w) { DoPauseDisplay(w, !w->PauseDisplay()); })},
        {"ViewTimeStamps", run([](winTerm *w) { DoTimestamps(w, !w->RXDataTimeStamp); })},
        {"EditClearData", run([](winTerm *w) {
             // Must be set before DoClear, which lifts a paused display only when DisplayON is
             // true.
             w->DisplayON = true;
             DoClear(w);
         })},
    };
    return commands;
}

// Searches the tables in this order, and the first match wins, so a name repeated in a later table
// would never be reached. The pointer stays valid because the tables are static.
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

bool winTerm::HandlesMenuItem(const QString &name) const
{
    return findCommand(name) != nullptr;
}

// False means either that the name is unknown or that the command declined, as selectAll does
// outside mode 1. HandlesMenuItem tells the two apart.
bool winTerm::MenuItemAction(const QString &name)
{
    const Command *command = findCommand(name);
    return command && (*command)(this);
}

// Gathers a snapshot of the window, so the enabling rules work on plain values. Each new value
// those rules need has to be filled in here.
TerminalMenuState winTerm::menuState() const
{
    TerminalMenuState s;
    s.hasDocument = !Document.isEmpty();
    s.viewerMode = ViewerMode;
    // Is -1 after DoClear, which resets the selection.
    s.hexSelectionStart = HexCharClicked[0];
    s.textSelected = winTermOps::plainTextSelected(this);
    s.chartTraceCount = winTermOps::chartTraceCount(this);
    s.chartFirstTracePoints = winTermOps::chartFirstTracePoints(this);
    s.shiftDown = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    s.portOpen = PortOpen;
    s.connectionType = winTermOps::connectionType(this);
    s.flowControlCTS = FlowControlCTS;
    s.flowControlDTR = FlowControlDTR;
    s.breakIsSet = BreakIsSet;
    // Lamp 0 supplies the RTS picture and lamp 2 the DTR picture. A missing lamp gives an empty
    // picture instead of a null access.
    s.rtsLamp = LEDStat(0) ? LEDStat(0)->GetPic() : PictureRef();
    s.dtrLamp = LEDStat(2) ? LEDStat(2)->GetPic() : PictureRef();
    s.captureOpen = winTermOps::captureOpen(this);
    s.captureEnabled = CaptureEnabled;
    s.wrapPlainText = winTermOps::wrapPlainText(this);
    s.chartXAutoLimits = ChartXAutoLimits;
    s.chartYAutoLimits = ChartYAutoLimits;
    s.zoomLevelX = GraphZoomLevelX;
    s.zoomLevelY = GraphZoomLevelY;
    s.pauseDisplay = PauseDisplay();
    s.timeStamps = RXDataTimeStamp;
    // Without a receive buffer both length and size are reported as 0.
    s.rxLength = RXBuffer ? RXBuffer->DataLength() : 0;
    s.rxSize = RXBuffer ? RXBuffer->Size() : 0;
    return s;
}

// Needs an existing App and a bar that contains MacrosMenu, as both are used without a null check.
void winTerm::EnableMenuItems(Menu &bar)
{
    TerminalMenuEnabling::apply(menuState(), bar);
    const App *app = App::instance();
    // Shortcuts are off only when Pref_DisableShortCuts is set and Pref_TxMacroUseFkeys is not;
    // using function keys for macros overrides the general switch.
    const bool shortcuts = app->Pref_TxMacroUseFkeys || !app->Pref_DisableShortCuts;
    winTermOps::BuildMacrosMenu(this, bar.menu(QStringLiteral("MacrosMenu")), shortcuts);
}

void winTerm::installMenuBar()
{
    // A repeated call keeps the bar already installed; setting another would make Qt delete the
    // old one.
    if (!menuWidget())
        setMenuBar(Menu::instance()->barFor(this));
}
