// Toolbar, menus and status bar handlers. Their commands are built with the toolbar, menu and
// status-bar work; until then they only record that they ran.
#include "terminal/winTerm.h"

#include "controls/LED.h"
#include "controls/ToolButtonCanvas.h"

#include <QLabel>
#include <QToolBar>

// Passes the window itself as the sender, where the handlers below pass the control concerned.
void winTerm::InitializeToolButtons()
{
    noteHandler(QStringLiteral("InitializeToolButtons"), this);
}

// Records the toolbar only; the action that was chosen is not passed on.
void winTerm::mWinTermToolBar_Action(QToolBar *toolBar, QAction *)
{
    noteHandler(QStringLiteral("mWinTermToolBar_Action"), toolBar);
}

void winTerm::mWinTermToolBar_DropDownMenuAction(QToolBar *toolBar, QAction *, QAction *)
{
    noteHandler(QStringLiteral("mWinTermToolBar_DropDownMenuAction"), toolBar);
}

void winTerm::mWinTermToolBar_Open(QToolBar *) {}

// Returns whether the port is open, as do the other mouse-down handlers here; the matching
// mouse-up handlers return nothing.
bool winTerm::labTX_MouseDown(QLabel *label, int, int)
{
    noteHandler(QStringLiteral("labTX_MouseDown"), label);
    return PortOpen;
}

void winTerm::labTX_MouseUp(QLabel *label, int, int)
{
    noteHandler(QStringLiteral("labTX_MouseUp"), label);
}

// The lamp is recorded before the port state is returned, so a press on a closed port is noted
// too.
bool winTerm::LEDTX_MouseDown(LED *lamp, int, int)
{
    noteHandler(QStringLiteral("LEDTX_MouseDown"), lamp);
    return PortOpen;
}

void winTerm::LEDTX_MouseUp(LED *lamp, int, int)
{
    noteHandler(QStringLiteral("LEDTX_MouseUp"), lamp);
}

// The index is recorded with the label, which tells apart the members that share this handler. It
// is read from the label directly, so the label must not be null.
bool winTerm::labLineStat_MouseDown(labLineStatMember *label, int, int)
{
    noteHandler(QStringLiteral("labLineStat_MouseDown"), label, label->Index);
    return PortOpen;
}

void winTerm::labLineStat_MouseUp(labLineStatMember *label, int, int)
{
    noteHandler(QStringLiteral("labLineStat_MouseUp"), label, label->Index);
}

// As with the line-status labels, the lamp must not be null, because its Index is read.
bool winTerm::LEDStat_MouseDown(LEDStatMember *lamp, int, int)
{
    noteHandler(QStringLiteral("LEDStat_MouseDown"), lamp, lamp->Index);
    return PortOpen;
}

void winTerm::LEDStat_MouseUp(LEDStatMember *lamp, int, int)
{
    noteHandler(QStringLiteral("LEDStat_MouseUp"), lamp, lamp->Index);
}

// Takes the button as the sender and records no index.
void winTerm::popStatus_Action(ToolButtonCanvas *button)
{
    noteHandler(QStringLiteral("popStatus_Action"), button);
}
