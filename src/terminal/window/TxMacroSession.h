#pragma once

#include "transmit/AutoMacroWrap.h"
#include "transmit/MacroTarget.h"

#include <QList>
#include <QObject>

struct MacroMenuItem;
class QMenu;
class TransmitThread;
class TxSender;
class winTerm;

// A window's macro thread: starts, pauses, resumes and aborts macros and serves a running macro
// as its target over the window's send path and connection.
class TxMacroSession : public QObject, public MacroTarget
{
    Q_OBJECT

public:
    TxMacroSession(winTerm &window, TransmitThread &thread, TxSender &sender);

    // A macro asked for while another is active is dropped.
    void DoTxMacro(const QByteArray &macroText, const QString &label);
    // Data wrapped in the automatic macros: while a macro is active it waits for its turn, so
    // nothing typed or sent meanwhile is lost.
    void runAutoMacro(const AutoMacroRequest &request);
    void AbortMacro();
    // The connection opened or closed: a waiting macro goes on, a running one waits.
    void connected();
    void disconnected();
    bool active() const;
    qsizetype pendingRequests() const { return mPending.size(); }

    // The dynamic items of the Macros menu (macros with their shortcuts, or the abort item),
    // each wired to run or abort; the menus part places them after its fixed items. Past
    // MacroMenuModel::macrosPerMenu macros the rest go into submenus owned by the menu.
    void fillMacrosMenu(QMenu *menu, bool shortcutsAllowed, bool useFkeys, bool disableShortCuts);

    void sendMacroText(const QByteArray &bytes) override;
    bool dataThreadIdle() const override;
    void setRTS(bool on) override;
    void setDTR(bool on) override;
    void setBreak() override;
    void clearBreak() override;
    QCoro::Task<> sendBreak(Platform::CooperativeThread &thread, double seconds) override;

signals:
    // A macro started or ended: the toolbar's macro drop-down and the menus rebuild.
    void macroStateChanged();

private:
    void addMenuItem(QMenu *menu, const MacroMenuItem &item);
    void start(const MacroProgram &program, const QString &label);
    void runFinished();

    winTerm &mWindow;
    TransmitThread &mThread;
    TxSender &mSender;
    MacroProgram mProgram;
    QList<AutoMacroRequest> mPending;
};
