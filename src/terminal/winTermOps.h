#pragma once

#include <QString>
#include <QStringList>

class QMenu;
class winTerm;

// The window operations that the menus, the toolbar and the status bar call. Each goes to the
// window's own method where that exists; the ones whose subsystems are not in yet are stand-ins
// here (no-ops, or state kept as a property of the window) so that every command is wired now
// and each gains its behaviour by changing one body in this file.
namespace winTermOps {

// The stand-ins that ran, oldest first, so that a run of a command can be seen before its
// subsystem exists.
QStringList &standInCalls();

// Connection
void DoConnect(winTerm *w);
void DoDisconnect(winTerm *w);
void DoOptions(winTerm *w, bool expert);
void DoReset(winTerm *w);
void SendBreak(winTerm *w, double seconds);
void DoFlush(winTerm *w);
bool GetRTS(winTerm *w);
void SetRTS(winTerm *w, bool on);
bool GetDTR(winTerm *w);
void SetDTR(winTerm *w, bool on);
void DoToggleBreak(winTerm *w);
int connectionType(const winTerm *w);
void setPortName(winTerm *w, const QString &name);
void setBaudRate(winTerm *w, int rate);
void SetPortOptions(winTerm *w);
void openTCPConfig(winTerm *w);
void openCustomPort(winTerm *w);

// Receive views
bool wrapPlainText(const winTerm *w);
void setWrapPlainText(winTerm *w, bool wrap);
void DoClear(winTerm *w);
void DoPauseDisplay(winTerm *w, bool paused);
void DoTimestamps(winTerm *w, bool on);
bool plainTextSelected(const winTerm *w);

// Transmit
void openSendString(winTerm *w);
void openMacroManager(winTerm *w);
bool macroRunning(const winTerm *w);
QString macroLabel(const winTerm *w);
void AbortMacro(winTerm *w);
void BuildMacrosMenu(winTerm *w, QMenu *menu, bool shortcuts);

// Capture, printing, find and copy
bool captureOpen(const winTerm *w);
qint64 captureByteCount(const winTerm *w);
QString captureFile(const winTerm *w);
void DoStartCapture(winTerm *w);
void DoAppendCapture(winTerm *w);
void ResumeCapture(winTerm *w);
void PauseCapture(winTerm *w);
void DoPrint(winTerm *w, bool showDialog);
void DoPageSetup(winTerm *w);
void DoCopy(winTerm *w);
void openFind(winTerm *w);
void DoFindNext(winTerm *w);

// Charts
int chartTraceCount(const winTerm *w);
int chartFirstTracePoints(const winTerm *w);
void ZoomGraph(winTerm *w, int kind, bool refresh);

// File transfer
void DoSendFiles(winTerm *w, bool again);
void DoReceiveFiles(winTerm *w, bool again);

// Application
void showHelp(const QString &topic);
void appNew();
void appOpen();

} // namespace winTermOps
