#pragma once

#include <QtContainerFwd>
#include <QtGlobal>

class QDialog;
class QString;
class QWidget;
class winTerm;

// What the terminal window needs of the feature windows it opens. Those windows sit above the
// window's folder, so the application installs the set that knows them; a window built without
// one opens none of them.
class WindowDialogs
{
public:
    virtual ~WindowDialogs() = default;

    // The set in use, or nullptr.
    static WindowDialogs *installed();
    // Replaces the set in use; nullptr removes it. The caller keeps the ownership.
    static void install(WindowDialogs *dialogs);

    // The connection options: a new dialog, opened (modal: run until it closes); the open one
    // brought forward; a page of the open one shown by its name.
    virtual void openOptions(winTerm &window, bool modal) = 0;
    virtual void raiseOptions(winTerm &window) = 0;
    virtual void showOptionsPage(winTerm &window, const QString &pageName) = 0;

    // Value dialogs over the window, made but not yet opened.
    virtual QDialog *newCustomPortDialog(winTerm &window) = 0;
    virtual QDialog *newTCPconfigDialog(winTerm &window) = 0;
    virtual QDialog *newCaptureFilenameDialog(winTerm &window) = 0;

    // The chart's and the traces' property windows, shown.
    virtual void showChartProperties(winTerm &window) = 0;
    virtual void showTraceProperties(winTerm &window) = 0;

    // The find dialog of the plain view, or of the hex view, made but not yet opened.
    virtual QDialog *newFindDialog(winTerm &window, bool hexView) = 0;

    // The macro manager and a new send-string window, shown.
    virtual void showMacroManager(winTerm &window) = 0;
    virtual void showSendString(winTerm &window) = 0;
    // Hands the window's preferences to one of its send-string windows; anything else is left.
    virtual void applySendStringPreferences(QWidget *sendString) = 0;

    // The transfer protocol chooser of a send ("SEND") or a receive ("RECV"), run until it
    // closes; its answer is left in the window's transfer settings.
    virtual void chooseTransfer(winTerm &window, const QString &direction) = 0;

    // The progress window of the window's transfer: made and shown; filled in; closed.
    virtual void openTransferProgress(winTerm &window) = 0;
    virtual void updateTransferProgress(winTerm &window, const QString &desc, const QString &prog,
                                        const QString &info, const QString &errors, qint64 value,
                                        qint64 max) = 0;
    virtual void closeTransferProgress(winTerm &window) = 0;
};
