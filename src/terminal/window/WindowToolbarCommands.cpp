// What a click on a toolbar button or on one of its drop-down items does.
#include "terminal/window/WindowToolbar.h"

#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "controls/LED.h"
#include "controls/ToolButtonCanvas.h"
#include "core/TerminalCore.h"
#include "stores/AppState.h"
#include "terminal/toolbar/BetterToolbarButton.h"
#include "terminal/window/WindowCapture.h"
#include "terminal/window/WindowMacros.h"
#include "terminal/window/WindowPrinting.h"
#include "terminal/window/WindowTransfer.h"
#include "terminal/window/WindowTransmit.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QToolBar>

#include <functional>

namespace {

using Click = std::function<void(winTerm *, bool shift)>;

// Stores the setting in every view, but rebuilds the view only in mode 0, the plain one; the other
// modes pick up nothing now. The buttons are updated last, since their enabled state and the
// toggle's label come from the stored value.
void setWrap(winTerm *w, bool wrap)
{
    w->core().settings().view.WrapPlainText = wrap;
    if (w->core().settings().view.ViewerMode == 0) {
        w->SwitchViewerMode(0);
        w->DoRefresh();
    }
    w->toolbar().UpdateViewButtons();
}

// Maps a button's object name to its action. The table is built on the first call and shared by
// all windows, so an entry must work on the window it is handed and capture none. Keys are
// case-sensitive and must equal the names used in the toolbar's catalogue. Only the two file
// transfer entries use the shift argument.
const QHash<QString, Click> &buttonClicks()
{
    static const QHash<QString, Click> clicks = {
        {"New", [](winTerm *, bool) { AppState::instance()->DoNew(); }},
        {"Open", [](winTerm *, bool) { AppState::instance()->DoOpen(); }},
        {"Save", [](winTerm *w, bool) { w->DoSave(); }},
        {"Print", [](winTerm *w, bool) { w->printing().DoPrint(true); }},
        {"Connect", [](winTerm *w, bool) { w->connection().DoConnect(); }},
        {"Disconnect", [](winTerm *w, bool) { w->connection().DoDisconnect(); }},
        {"ConnectionToggle",
         [](winTerm *w, bool) {
             // Decided from the port's state at the moment of the click, so a label that lags
             // behind cannot reverse the action.
             w->core().link().PortOpen ? w->connection().DoDisconnect()
                                       : w->connection().DoConnect();
         }},
        {"Reset", [](winTerm *w, bool) { w->connection().DoReset(); }},
        {"Break", [](winTerm *w, bool) { w->connection().SendBreak(0); }},
        {"Flush", [](winTerm *w, bool) { w->connection().DoFlush(); }},
        {"Options", [](winTerm *w, bool) { w->DoOptions(false); }},
        {"SendString", [](winTerm *w, bool) { w->transmit().ShowSendString(); }},
        {"SendFiles", [](winTerm *w, bool shift) { w->transfer().DoSendFiles(shift); }},
        {"ReceiveFiles", [](winTerm *w, bool shift) { w->transfer().DoReceiveFiles(shift); }},
        // Decided from the capture's state, not from the button's words.
        {"CaptureStart",
         [](winTerm *w, bool) {
             // An existing stream means that a capture was started and not stopped, so the click
             // resumes it instead of starting another.
             w->core().capture().CaptureStream ? w->capture().ResumeCapture()
                                               : w->capture().DoStartCapture();
         }},
        {"CapturePause", [](winTerm *w, bool) { w->capture().PauseCapture(); }},
        {"CaptureStop", [](winTerm *w, bool) { w->capture().StopCapture(); }},
        {"ViewToggle",
         [](winTerm *w, bool) {
             // Steps through plain, hex and chart: 0 to 1, 1 to 2, 2 back to 0. Mode 3 is outside
             // the cycle and goes to (3 + 1) % 3 = 1, hex, which is also the view that
             // UpdateViewButtons names on the toggle for mode 3.
             w->SwitchViewerMode((w->core().settings().view.ViewerMode + 1) % 3);
         }},
        {"ViewPlain", [](winTerm *w, bool) { w->SwitchViewerMode(0); }},
        {"ViewHex", [](winTerm *w, bool) { w->SwitchViewerMode(1); }},
        {"ViewChart", [](winTerm *w, bool) { w->SwitchViewerMode(2); }},
        {"WrapTextOn", [](winTerm *w, bool) { setWrap(w, true); }},
        {"WrapTextOff", [](winTerm *w, bool) { setWrap(w, false); }},
        {"WrapToggle",
         [](winTerm *w, bool) { setWrap(w, !w->core().settings().view.WrapPlainText); }},
        {"PauseOn", [](winTerm *w, bool) { w->dataViews().DoPauseDisplay(true); }},
        {"PauseOff", [](winTerm *w, bool) { w->dataViews().DoPauseDisplay(false); }},
        {"PauseToggle",
         [](winTerm *w, bool) { w->dataViews().DoPauseDisplay(!w->PauseDisplay()); }},
        {"TimestampsOn", [](winTerm *w, bool) { w->DoTimestamps(true); }},
        {"TimestampsOff", [](winTerm *w, bool) { w->DoTimestamps(false); }},
        {"TimestampsToggle",
         [](winTerm *w, bool) { w->DoTimestamps(!w->core().settings().stamps.RXDataTimeStamp); }},
        {"Clear",
         [](winTerm *w, bool) {
             w->dataViews().setDisplayOn(true);
             w->dataViews().DoClear();
         }},
        {"MacrosMenu", [](winTerm *w, bool) { w->toolbar().UpdateMacroButton(); }},
        {"Help", [](winTerm *, bool) { AppState::instance()->DoHelp(QString()); }},
    };
    return clicks;
}

// Chooses by the button's object name and the item's visible text, so rewording a menu item
// without changing the text here disconnects it. A pair that matches nothing is ignored.
void dropDownChosen(winTerm *w, const QString &button, const QString &text)
{
    if (button == QLatin1String("ViewMenu")) {
        // The position in this list is the viewer mode, so the order matters: "View Raster" is at
        // index 3 and selects mode 3. The contains test keeps the -1 of an unknown text from
        // reaching SwitchViewerMode.
        const QStringList views = {"View Plain", "View Hex", "View Chart", "View Raster"};
        if (views.contains(text))
            w->SwitchViewerMode(int(views.indexOf(text)));
    } else if (button == QLatin1String("PortMenu")) {
        if (text == QLatin1String("Reset Port"))
            w->connection().DoReset();
        else if (text == QLatin1String("Send Break"))
            w->connection().SendBreak(0);
        else if (text == QLatin1String("Flush Port"))
            w->connection().DoFlush();
    } else if (button == QLatin1String("CaptureMenu")) {
        // UpdateCaptureButtons rewrites the first item of this menu to "Resume" while a stream is
        // open and to "Start..." otherwise. The text therefore carries the state, and both places
        // must use the same words.
        if (text == QLatin1String("Start..."))
            w->capture().DoStartCapture();
        else if (text == QLatin1String("PauseOn"))
            w->capture().PauseCapture();
        else if (text == QLatin1String("Resume"))
            w->capture().ResumeCapture();
        else if (text == QLatin1String("Stop"))
            w->capture().StopCapture();
    } else if (button == QLatin1String("MacrosMenu") && text == QLatin1String("Manage Macros...")) {
        // Only the manager item is handled here; other choices from the macros menu pass through
        // without effect.
        w->macros().ShowMacroManager();
    }
}

} // namespace

// Reads Shift from the keyboard at this moment rather than from the last event handled. The item's
// object name selects the action, and a name without an entry, such as "ViewMenu" or "PortMenu",
// does nothing.
void WindowToolbar::mWinTermToolBar_Action(QToolBar *, QAction *item)
{
    const bool shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    // Both calls to buttonClicks return the same static table, which is what makes the iterator
    // comparable with cend.
    const auto it = buttonClicks().constFind(item->objectName());
    if (it != buttonClicks().cend())
        it.value()(&w, shift);
}

// Reached from the menu connections made in connectDropDowns: item is the toolbar button that owns
// the menu, chosen the entry picked in it.
void WindowToolbar::mWinTermToolBar_DropDownMenuAction(QToolBar *, QAction *item, QAction *chosen)
{
    dropDownChosen(&w, item->objectName(), chosen->text());
}

void WindowToolbar::mWinTermToolBar_Open(QToolBar *) {}
