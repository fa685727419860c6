#pragma once

#include "terminal/window/WindowDialogs.h"

class QObject;

// The terminal window's feature windows: options, value dialogs, chart and trace properties,
// find, macros, send string and the transfer's chooser and progress window.
class TerminalWindowDialogs : public WindowDialogs
{
public:
    // Installs a set for as long as owner lives.
    static void installFor(QObject *owner);

    void openOptions(winTerm &window, bool modal) override;
    void raiseOptions(winTerm &window) override;
    void showOptionsPage(winTerm &window, const QString &pageName) override;

    QDialog *newCustomPortDialog(winTerm &window) override;
    QDialog *newTCPconfigDialog(winTerm &window) override;
    QDialog *newCaptureFilenameDialog(winTerm &window) override;

    void showChartProperties(winTerm &window) override;
    void showTraceProperties(winTerm &window) override;

    QDialog *newFindDialog(winTerm &window, bool hexView) override;

    void showMacroManager(winTerm &window) override;
    void showSendString(winTerm &window) override;
    void applySendStringPreferences(QWidget *sendString) override;

    void chooseTransfer(winTerm &window, const QString &direction) override;

    void openTransferProgress(winTerm &window) override;
    void updateTransferProgress(winTerm &window, const QString &desc, const QString &prog,
                                const QString &info, const QString &errors, qint64 value,
                                qint64 max) override;
    void closeTransferProgress(winTerm &window) override;
};
