// Captures that start by themselves: on loading settings that ask for it, and when the start
// trigger arrives. The folder and the name come from the settings; the user is asked only where
// the settings leave the name open.
#include "terminal/window/WindowCapture.h"

#include "terminal/window/winTerm.h"

#include "capture/AutoCaptureName.h"
#include "common/MyMessageDialog.h"
#include "core/SettingsBinding.h"
#include "core/TerminalCore.h"
#include "stores/AppState.h"
#include "terminal/window/WindowDialogs.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

// The capture folder of the settings; a missing one falls back to the default folder.
QString autoCaptureFolder(winTerm &w)
{
    const QString path = w.core().settings().capture.CapturePath;
    if (!path.isEmpty() && QFileInfo(QDir::fromNativeSeparators(path)).isDir())
        return QDir::fromNativeSeparators(path);
    const QString fallback = QDir::fromNativeSeparators(w.settings().defaultCapturePath());
    return QFileInfo(fallback).isDir() ? fallback : QString();
}

bool askEnterFileName()
{
    MyMessageDialog dialog;
    dialog.Icon = Platform::DialogIcon::Question;
    dialog.Message = QStringLiteral("No auto capture file name has been specified.");
    dialog.Explanation = QStringLiteral(
        "Do you wish to abort the capture and specify a file name in the options, or proceed "
        "with the capture using the default file name?");
    dialog.ActionButton.Caption = QStringLiteral("Enter File name...");
    dialog.AlternateActionButton.Caption = QStringLiteral("Start capture and use default");
    dialog.AlternateActionButton.Visible = true;
    dialog.CancelButton.Visible = false;
    return dialog.ShowModal() == MyMessageDialog::Pressed::Action;
}

} // namespace

void WindowCapture::StartAutoCapture(bool defaultsOnly)
{
    w.noteHandler(QStringLiteral("StartAutoCapture"), &w, defaultsOnly ? 1 : 0);
    // Data that arrives while the name is asked for starts nothing more.
    if (w.dialogMemory().askingCaptureName())
        return;
    const QString folder = autoCaptureFolder(w);
    if (folder.isEmpty()) {
        AppState::instance()->ErrorMessage(
            QStringLiteral("Brenvale - Warning (") + w.WindowTitle() + QLatin1Char(')'),
            QStringLiteral("File Capture could not be auto started."),
            QStringLiteral("Check the specified path and ensure it is not write protected."),
            nullptr, false, 3);
        return;
    }
    SettingsBinding &s = w.settings();
    const QString autoName = s.settingValue(SettingId::CaptureAutoFilename).toString();
    const bool append = s.settingValue(SettingId::CaptureAutoAppend).toBool();
    const QString settingsFile = w.core().flags().Document.isEmpty()
                                     ? QString()
                                     : QFileInfo(w.core().flags().Document).fileName();
    QString name =
        AutoCaptureName::automatic(autoName, append, defaultsOnly, settingsFile,
                                   AutoCaptureName::dateTime(AppState::now(), captureCounterMs()));
    if (append && autoName.isEmpty() && !w.core().flags().ScriptIsRunning && askEnterFileName()) {
        w.dialogMemory().setLastPrefTab(4); // the File Capture page
        w.DoOptions(false);
        return;
    }
    if (!append && s.settingValue(SettingId::CaptureAskForFilename).toBool()) {
        w.dialogMemory().setCustomCaptureName(name);
        // The window may close, and go, while the dialog waits for its answer.
        const QPointer<winTerm> self(&w);
        w.dialogMemory().setAskingCaptureName(true);
        askCaptureFilename();
        if (!self)
            return;
        w.dialogMemory().setAskingCaptureName(false);
        if (w.isClosing())
            return;
        if (!w.dialogMemory().CustomCaptureName().isEmpty())
            name = AutoCaptureName::plainName(w.dialogMemory().CustomCaptureName());
    }
    StartCapture(QDir(folder).filePath(name), append);
}

// The automatic capture waits for the name, so the dialog runs modally over the window. With the
// test dialog hook set nobody could answer it: the name is confirmed as OK would, unchanged.
void WindowCapture::askCaptureFilename()
{
    WindowDialogs *dialogs = WindowDialogs::installed();
    if (!dialogs)
        return;
    QPointer<QDialog> dialog = dialogs->newCaptureFilenameDialog(w);
    if (qEnvironmentVariableIsSet("BRENVALE_TEST_DIALOGS")) {
        delete dialog;
        return;
    }
    dialog->exec();
}
