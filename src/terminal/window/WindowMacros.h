#pragma once

#include <QString>
#include <QStringList>

class QMenu;
class TransmitThread;
class TxMacroSession;
class TxSender;
class winTerm;

// The macros of a terminal window: its macro list, the macro manager, the run and abort of a
// macro on the macro thread and the dynamic part of the Macros menu.
class WindowMacros
{
public:
    explicit WindowMacros(winTerm &window);

    // Makes the macro thread's service; it sends through the window's send path.
    void createSession(TransmitThread &thread, TxSender &sender);
    TxMacroSession *txMacros() const { return mTxMacros; }

    // The window's macro entries (macro text, optionally a TAB and a label), in menu order.
    QStringList TxMacros() const;
    void setTxMacros(const QStringList &entries);
    // Opens the macro manager on this window's macros.
    void ShowMacroManager();
    // Runs a macro on the macro thread; dropped while another one is active.
    void DoTxMacro(const QString &macroText, const QString &label);
    // Runs one macro entry: its macro text under its label.
    void DoTxMacroFromStr(const QString &entry);
    void AbortMacro();
    bool macroRunning() const;
    QString macroLabel() const;
    // Keeps the menu's first two items ("Manage Macros..." and its separator) and lists the
    // window's macros under them.
    void BuildMacrosMenu(QMenu *menu, bool shortcuts);

private:
    winTerm &w;
    TxMacroSession *mTxMacros = nullptr; // a child of the window, made with the macro thread
};
