// Paste, dropped items and text files: each ends in the window's send path.
#include "terminal/window/winTerm.h"

#include "common/Globals.h"
#include "core/TerminalCore.h"
#include "stores/AppState.h"
#include "terminal/window/TxSender.h"
#include "transmit/HexPaste.h"
#include "transmit/TransmitThread.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

// Refuses with a beep while the macro thread runs or the port is closed; a clipboard without text
// is passed over silently. What is sent is what HexPaste makes of the text, not the text itself.
void winTerm::PasteText()
{
    noteHandler(QStringLiteral("PasteText"), this);
    if (txMacroThread()->isRunning() || !core().link().PortOpen) {
        QApplication::beep();
        return;
    }
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    if (!clip || !clip->hasText())
        return;
    const HexPaste paste = HexPaste::forView(clip->text(), core().settings().view.ViewerMode == 1);
    switch (paste.kind) {
    case HexPaste::Kind::Refused:
        QApplication::beep(); // not hex: sending it would be garbage for the device
        return;
    case HexPaste::Kind::Nothing:
        return;
    default:
        Send(paste.bytes);
    }
}

// The whole file is read into memory before anything reaches Send, so a failed read sends nothing.
// The port is not checked here; ProcessFileDrop does that before it calls.
void winTerm::SendTextFile(const QString &path)
{
    auto report = [this] {
        if (core().flags().ScriptIsRunning)
            return;
        if (AppState *app = AppState::instance())
            app->ErrorMessage(QStringLiteral("Send Text File (%1)").arg(WindowTitle()),
                              QStringLiteral("An Error occured."),
                              QStringLiteral("The selected file could not be opened."), nullptr,
                              false, 3);
    };
    if (path.isEmpty()) {
        report();
        return;
    }
    // Remembered before the file is opened, so a file that then fails to open still changes the
    // folder.
    mDialogs.setLastSendTextFolder(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        report();
        return;
    }
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        report(); // nothing of a file that could not be read whole is queued
        return;
    }
    file.close();
    // Set only after a complete read and ahead of Send; a failed read leaves the previous name in
    // place.
    mTxSender->CurrentSendFile = QFileInfo(path).fileName();
    Send(content);
}

void winTerm::ProcessFileDrop(const QMimeData *item, Qt::DropAction)
{
    noteHandler(QStringLiteral("ProcessFileDrop"), this);
    if (!core().link().PortOpen || txMacroThread()->isRunning()) {
        QApplication::beep();
        return;
    }
    if (!item)
        return;
    // URLs are looked at before text, and this branch always returns: a dropped web link has an
    // empty local path and sends nothing, even when the item carries text as well.
    if (item->hasUrls()) {
        const QList<QUrl> urls = item->urls();
        if (urls.size() > 1) {
            Globals::MsgBoxNew(QStringLiteral("Only single file drops are allowed."));
            return;
        }
        const QString path = urls.value(0).toLocalFile();
        if (!path.isEmpty() && QFileInfo::exists(path))
            SendTextFile(path);
        return;
    }
    // Dropped text goes out as UTF-8 in every viewer mode, without the HexPaste step that
    // PasteText takes.
    if (item->hasText())
        Send(item->text().toUtf8());
}
