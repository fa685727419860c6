/*
 * Makes the feature windows that terminal windows ask for through the WindowDialogs interface. The
 * show and open methods display what they make, while the methods starting with "new" return a
 * dialog that has not been shown yet. The rest look up an existing window and do nothing when
 * there is none. No window is remembered here: the options dialog is found through the terminal
 * window's options host and the progress window through its file transfer.
 */
#include "app/TerminalWindowDialogs.h"

#include "options/WinConnOptions.h"
#include "options/winCaptureFilename.h"
#include "options/winCustomPort.h"
#include "options/winTCPconfig.h"
#include "terminal/window/TxMacroSession.h"
#include "terminal/window/WindowMacros.h"
#include "terminal/window/WindowOptionsHost.h"
#include "terminal/window/winTerm.h"
#include "windows/charts/winChartProperties.h"
#include "windows/charts/winTraceProperties.h"
#include "windows/find/WinFind.h"
#include "windows/find/WinFindHex.h"
#include "windows/transfer/WinFileXferProgress.h"
#include "windows/transfer/winFileXferConfig.h"
#include "windows/transmit/WinMacros.h"
#include "windows/transmit/winSendString.h"

#include "transfer/FileTransferState.h"

#include <QTimer>
#include <QTreeWidget>

namespace {

// Gives null when there is no progress window or it is of another class, so callers test the
// result.
WinFileXferProgress *progressOf(winTerm &window)
{
    return qobject_cast<WinFileXferProgress *>(window.fileTransfer().progressWindow());
}

} // namespace

void TerminalWindowDialogs::installFor(QObject *owner)
{
    auto *dialogs = new TerminalWindowDialogs;
    WindowDialogs::install(dialogs);
    QObject::connect(owner, &QObject::destroyed, [dialogs] {
        // Another set may have been installed meanwhile, and that one must stay. Clearing the
        // pointer before the delete keeps it from naming a destroyed object.
        if (WindowDialogs::installed() == dialogs)
            WindowDialogs::install(nullptr);
        delete dialogs;
    });
}

void TerminalWindowDialogs::openOptions(winTerm &window, bool modal)
{
    auto *dialog = new WinConnOptions(&window.optionsHost());
    if (!modal) {
        // open() returns at once, whereas exec() below holds the caller until the dialog is
        // closed.
        dialog->open();
        return;
    }
    // Run headless, no one can answer a dialog the caller waits for: it is cancelled at once,
    // unless something that drives it got there first.
    if (qEnvironmentVariableIsSet("BRENVALE_TEST_DIALOGS"))
        QTimer::singleShot(0, dialog, &WinConnOptions::btnCancel_Action);
    // The cancel has to be queued before this call, which does not return while the dialog is up;
    // the dialog's own event loop then delivers it.
    dialog->exec();
}

void TerminalWindowDialogs::raiseOptions(winTerm &window)
{
    if (!window.optionsHost().optionsDialog())
        return;
    // raise() brings the dialog to the front of the stack, and activateWindow() asks for the
    // keyboard focus as well.
    window.optionsHost().optionsDialog()->raise();
    window.optionsHost().optionsDialog()->activateWindow();
}

void TerminalWindowDialogs::showOptionsPage(winTerm &window, const QString &pageName)
{
    WinConnOptions *options = window.optionsHost().optionsDialog();
    if (!options)
        return;
    // A negative index means there is no such page, and the current page then stays selected.
    const int row = options->GetPageIndex(pageName);
    if (row >= 0)
        options->lbPages()->setCurrentItem(options->lbPages()->topLevelItem(row));
}

QDialog *TerminalWindowDialogs::newCustomPortDialog(winTerm &window)
{
    return new winCustomPort(&window.optionsHost());
}

QDialog *TerminalWindowDialogs::newTCPconfigDialog(winTerm &window)
{
    return new winTCPconfig(&window.optionsHost());
}

QDialog *TerminalWindowDialogs::newCaptureFilenameDialog(winTerm &window)
{
    return new winCaptureFilename(&window.optionsHost());
}

// Each call makes a new window; nothing here looks for one that is already open.
void TerminalWindowDialogs::showChartProperties(winTerm &window)
{
    (new winChartProperties(&window))->show();
}

void TerminalWindowDialogs::showTraceProperties(winTerm &window)
{
    (new winTraceProperties(&window))->show();
}

QDialog *TerminalWindowDialogs::newFindDialog(winTerm &window, bool hexView)
{
    // The view is chosen when the dialog is made, so changing it takes a new dialog.
    if (hexView)
        return new WinFindHex(&window);
    return new WinFind(&window);
}

void TerminalWindowDialogs::showMacroManager(winTerm &window)
{
    // The link to the macro session is made before the window is shown, so no applied change is
    // missed. Without a session the manager opens all the same. Qt drops the link when either side
    // is destroyed.
    auto *manager = new WinMacros(&window);
    // The macro drop-down and the menus rebuild from the new list.
    if (TxMacroSession *macros = window.macros().txMacros())
        QObject::connect(manager, &WinMacros::macrosApplied, macros,
                         &TxMacroSession::macroStateChanged);
    manager->show();
}

void TerminalWindowDialogs::showSendString(winTerm &window)
{
    (new winSendString(&window))->show();
}

void TerminalWindowDialogs::applySendStringPreferences(QWidget *sendString)
{
    // Takes a plain widget, so the caller need not know the class; null or another kind of widget
    // is ignored.
    if (auto *form = qobject_cast<winSendString *>(sendString))
        form->ApplyPreferences();
}

void TerminalWindowDialogs::chooseTransfer(winTerm &window, const QString &direction)
{
    // The chooser lives on the stack and is gone when this method returns, so it cannot outlast
    // the call.
    winFileXferConfig chooser(&window, direction);
    chooser.showModalWithin();
}

void TerminalWindowDialogs::openTransferProgress(winTerm &window)
{
    // The pointer is not kept; later updates and the close go through progressOf().
    auto *progress = new WinFileXferProgress(&window);
    progress->show();
}

void TerminalWindowDialogs::updateTransferProgress(winTerm &window, const QString &desc,
                                                   const QString &prog, const QString &info,
                                                   const QString &errors, qint64 value, qint64 max)
{
    // An update that arrives when the transfer has no progress window is dropped.
    if (WinFileXferProgress *progress = progressOf(window))
        progress->Update(desc, prog, info, errors, value, max);
}

void TerminalWindowDialogs::closeTransferProgress(winTerm &window)
{
    // With no progress window there is nothing to close, so the call is harmless then.
    if (WinFileXferProgress *progress = progressOf(window))
        progress->close();
}
