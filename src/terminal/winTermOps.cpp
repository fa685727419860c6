/*
 * These free functions carry out the window operations that the menu commands ask for. Many only
 * append their name to one shared list, which standInCalls exposes. Others keep simple state as
 * named properties on the window, so each window has its own values and a getter sees what the
 * matching setter stored. The rest act on the window's fields directly and then have the affected
 * buttons updated.
 */
#include "terminal/winTermOps.h"

#include "app/App.h"
#include "connection/DataConnection.h"
#include "terminal/winTerm.h"

#include <QAction>
#include <QMenu>
#include <QVariant>

namespace {
// Stand-in state, kept on the window until its owner keeps it.
bool flag(const winTerm *w, const char *name)
{
    // A property that was never set gives an invalid QVariant, which reads as false, so every flag
    // starts out off.
    return w->property(name).toBool();
}

void setFlag(winTerm *w, const char *name, bool value)
{
    // Qt creates a dynamic property when the class declares none of this name. The name must match
    // the one the getter uses, letter for letter.
    w->setProperty(name, value);
}

void note(const char *operation)
{
    winTermOps::standInCalls() << QString::fromLatin1(operation);
}
} // namespace

namespace winTermOps {

// Returns a reference to the one list for the whole program, so a caller can read or clear it.
// Names stand in call order, and repeated calls appear repeatedly.
QStringList &standInCalls()
{
    static QStringList calls;
    return calls;
}

void DoConnect(winTerm *)
{
    note("DoConnect");
}

void DoDisconnect(winTerm *)
{
    note("DoDisconnect");
}

void DoOptions(winTerm *, bool)
{
    note("DoOptions");
}
void DoReset(winTerm *)
{
    note("DoReset");
}
void SendBreak(winTerm *, double)
{
    note("SendBreak");
}
void DoFlush(winTerm *)
{
    note("DoFlush");
}

bool GetRTS(winTerm *w)
{
    return flag(w, "RTS");
}

void SetRTS(winTerm *w, bool on)
{
    setFlag(w, "RTS", on);
}

bool GetDTR(winTerm *w)
{
    return flag(w, "DTR");
}

void SetDTR(winTerm *w, bool on)
{
    setFlag(w, "DTR", on);
}

void DoToggleBreak(winTerm *)
{
    note("DoToggleBreak");
}

// Gives 0 when the window has no connection object, so menuState can call it at any time.
int connectionType(const winTerm *w)
{
    const DataConnection *port = w->tPort();
    return port ? int(port->ConnectionType()) : 0;
}

void setPortName(winTerm *w, const QString &name)
{
    w->PortName = name;
}

void setBaudRate(winTerm *w, int rate)
{
    w->BaudRate = rate;
}

void SetPortOptions(winTerm *)
{
    note("SetPortOptions");
}

// The TCP dialog sets the connection type itself, on its OK only.
void openTCPConfig(winTerm *)
{
    note("openTCPConfig");
}

void openCustomPort(winTerm *)
{
    note("openCustomPort");
}

bool wrapPlainText(const winTerm *w)
{
    return flag(w, "WrapPlainText");
}

void setWrapPlainText(winTerm *w, bool wrap)
{
    setFlag(w, "WrapPlainText", wrap);
}

void DoClear(winTerm *w)
{
    note("DoClear");
    // Drops the hex selection, whose positions refer to the data being cleared.
    w->HexCharClicked = {-1, -1};
    if (w->DisplayON)
        DoPauseDisplay(w, false);
}

void DoPauseDisplay(winTerm *w, bool paused)
{
    // The state is set before the buttons are updated, so that they can show the new value.
    w->setPauseDisplay(paused);
    w->UpdatePauseButtons();
}

void DoTimestamps(winTerm *w, bool on)
{
    w->RXDataTimeStamp = on;
    // Marks the contents as changed on every call, even when the value is the same as before.
    w->setContentsChanged(true);
    w->UpdateTimeStampButtons();
}

bool plainTextSelected(const winTerm *)
{
    return false;
}

void openSendString(winTerm *)
{
    note("openSendString");
}
void openMacroManager(winTerm *)
{
    note("openMacroManager");
}

bool macroRunning(const winTerm *w)
{
    return flag(w, "MacroRunning");
}

QString macroLabel(const winTerm *w)
{
    return w->property("MacroLabel").toString();
}

void AbortMacro(winTerm *)
{
    note("AbortMacro");
}

// Keeps the menu's first two items and lists the macros under them.
void BuildMacrosMenu(winTerm *, QMenu *menu, bool)
{
    // This is a copy of the action list, so removing actions from the menu does not shift the
    // indexes used below.
    const QList<QAction *> items = menu->actions();
    // Runs from the end down to index 2: with five items, 4, 3 and 2 go. With two or fewer nothing
    // is removed; the signed index copes with an empty menu, where it starts at -1.
    for (qsizetype i = items.size() - 1; i >= 2; --i) {
        menu->removeAction(items.at(i));
        // removeAction only detaches the action. Deleting it later, from the event loop, keeps it
        // alive for a handler that may still be using it.
        items.at(i)->deleteLater();
    }
    menu->addAction(QStringLiteral("No Macros defined"))->setEnabled(false);
}

bool captureOpen(const winTerm *w)
{
    // ResumeCapture and PauseCapture do nothing unless this property is true.
    return flag(w, "CaptureOpen");
}

qint64 captureByteCount(const winTerm *w)
{
    return w->property("CaptureByteCount").toLongLong();
}

QString captureFile(const winTerm *w)
{
    return w->property("CaptureFile").toString();
}

void DoStartCapture(winTerm *)
{
    note("DoStartCapture");
}
void DoAppendCapture(winTerm *)
{
    note("DoAppendCapture");
}

void ResumeCapture(winTerm *w)
{
    // Without an open capture, neither the enabled flag nor the buttons change.
    if (!captureOpen(w))
        return;
    w->CaptureEnabled = true;
    w->UpdateCaptureButtons();
}

void PauseCapture(winTerm *w)
{
    if (!captureOpen(w))
        return;
    w->CaptureEnabled = false;
    w->UpdateCaptureButtons();
}

void DoPrint(winTerm *, bool)
{
    note("DoPrint");
}
void DoPageSetup(winTerm *)
{
    note("DoPageSetup");
}
void DoCopy(winTerm *)
{
    note("DoCopy");
}
void openFind(winTerm *)
{
    note("openFind");
}
void DoFindNext(winTerm *)
{
    note("DoFindNext");
}

int chartTraceCount(const winTerm *)
{
    return 0;
}

int chartFirstTracePoints(const winTerm *)
{
    return 0;
}

void ZoomGraph(winTerm *, int, bool)
{
    note("ZoomGraph");
}
void DoSendFiles(winTerm *, bool)
{
    note("DoSendFiles");
}
void DoReceiveFiles(winTerm *, bool)
{
    note("DoReceiveFiles");
}

void showHelp(const QString &topic)
{
    // Needs an existing App, since the instance is used without a check.
    App::instance()->DoHelp(topic);
}

void appNew()
{
    note("DoNew");
}

void appOpen()
{
    note("DoOpen");
}

} // namespace winTermOps
