// The window's macro list: its entries in the terminal's settings, the macro manager, the run of
// one entry by its label and the macro entries of the Macros menu.
#include "terminal/window/WindowMacros.h"

#include "core/TerminalCore.h"
#include "stores/AppState.h"
#include "terminal/window/TxMacroSession.h"
#include "terminal/window/WindowDialogs.h"
#include "terminal/window/winTerm.h"
#include "transmit/MacroModule.h"
#include "transmit/TransmitThread.h"

#include <QAction>
#include <QMenu>

WindowMacros::WindowMacros(winTerm &window)
    : w(window)
{}

void WindowMacros::createSession(TransmitThread &thread, TxSender &sender)
{
    mTxMacros = new TxMacroSession(w, thread, sender);
}

QStringList WindowMacros::TxMacros() const
{
    return w.core().settings().macros.TxMacros;
}

void WindowMacros::setTxMacros(const QStringList &entries)
{
    w.core().settings().macros.TxMacros = entries;
}

void WindowMacros::ShowMacroManager()
{
    if (WindowDialogs *dialogs = WindowDialogs::installed())
        dialogs->showMacroManager(w);
}

void WindowMacros::DoTxMacro(const QString &macroText, const QString &label)
{
    mTxMacros->DoTxMacro(macroText.toUtf8(), label);
}

void WindowMacros::DoTxMacroFromStr(const QString &entry)
{
    DoTxMacro(MacroModule::GetMacro(entry), MacroModule::GetMacroLabel(entry));
}

void WindowMacros::AbortMacro()
{
    mTxMacros->AbortMacro();
}

bool WindowMacros::macroRunning() const
{
    return mTxMacros && mTxMacros->active();
}

QString WindowMacros::macroLabel() const
{
    return w.txMacroThread() ? w.txMacroThread()->Label : QString();
}

void WindowMacros::BuildMacrosMenu(QMenu *menu, bool shortcuts)
{
    if (!menu)
        return;
    const QList<QAction *> items = menu->actions();
    for (qsizetype i = items.size() - 1; i >= 2; --i) {
        QAction *item = items.at(i);
        menu->removeAction(item);
        // A submenu of a long macro list belongs to this menu and goes with its entry.
        if (QMenu *part = item->menu(); part && part->parent() == menu)
            part->deleteLater();
        else if (item->parent() == menu)
            item->deleteLater();
    }
    const AppState *app = AppState::instance();
    if (mTxMacros)
        mTxMacros->fillMacrosMenu(menu, shortcuts, app->Pref_TxMacroUseFkeys,
                                  app->Pref_DisableShortCuts);
}
