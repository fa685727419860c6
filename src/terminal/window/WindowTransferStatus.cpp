// File transfer: what the terminal window does with the reports of its transfer thread.
#include "terminal/window/WindowTransfer.h"

#include "terminal/window/winTerm.h"

#include "common/Globals.h"
#include "common/MyMessageDialog.h"
#include "controls/LED.h"
#include "core/TerminalCore.h"
#include "stores/AppState.h"
#include "terminal/window/WindowDialogs.h"
#include "terminal/window/WindowErrorTarget.h"
#include "transfer/FileTransferState.h"
#include "transfer/TransferLog.h"
#include "transfer/TransferStatusText.h"
#include "transfer/multiModem.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// The lamps' states a batch leaves: -1 for a lamp it did not touch.
struct Lamps
{
    qint64 tx = -1;
    qint64 rx = -1;
};

void countBytes(qint64 &lamp, quint64 &counter, qint64 count)
{
    if (count > 0) {
        lamp = 0;
        counter += quint64(count);
    } else {
        lamp = 1;
    }
}

// A running transfer's snapshot into the progress window. Its texts go in at a rate people can
// read: per block they would cost more than the transfer itself.
void showRunning(winTerm &window, const QVariantMap &snapshot)
{
    WindowDialogs *dialogs = WindowDialogs::installed();
    if (!window.fileTransfer().progressWindow() || !dialogs)
        return;
    if (snapshot.value(QStringLiteral("Status")).toLongLong() == ModemState::Starting)
        dialogs->updateTransferProgress(window, QStringLiteral("Connecting..."), QString(),
                                        TransferStatusText::protocolText(snapshot), QString(), 0,
                                        0);
    else
        dialogs->updateTransferProgressAtReadingRate(window,
                                                     TransferStatusText::progress(snapshot));
}

} // namespace

void WindowTransfer::FileXferStatusUpdateHandler(multiModem *sender,
                                                 const QList<QVariantMap> &dictionaries)
{
    qint64 last = 0;
    TransferStatusText::Result result;
    Lamps lamps;
    const QVariantMap *running = nullptr; // the batch's newest snapshot of a running transfer
    for (const QVariantMap &dictionary : dictionaries) {
        if (dictionary.contains(QStringLiteral("Mode"))) {
            last = dictionary.value(QStringLiteral("Status")).toLongLong();
            if (last == ModemState::Starting || last == ModemState::Transferring)
                running = &dictionary;
            else if (last >= ModemState::Failed)
                result = TransferStatusText::result(dictionary);
            lamps = {1, 1};
            continue;
        }
        if (dictionary.contains(QStringLiteral("TXbytes")))
            countBytes(lamps.tx, w.core().counters().ByteCountTX,
                       dictionary.value(QStringLiteral("TXbytes")).toLongLong());
        else if (dictionary.contains(QStringLiteral("RXbytes")))
            countBytes(lamps.rx, w.core().counters().ByteCountRX,
                       dictionary.value(QStringLiteral("RXbytes")).toLongLong());
        last = ModemState::Transferring;
    }
    if (running)
        showRunning(w, *running);
    const bool goesOn = last == ModemState::Transferring || last == ModemState::Starting;
    // The lamps as the batch left them, also at a rate people can see.
    WindowDialogs *dialogs = WindowDialogs::installed();
    if (!goesOn || !mState.progressWindow() || !dialogs || dialogs->transferLampsDue(w)) {
        if (lamps.tx >= 0)
            w.LEDTX()->Update(lamps.tx, false);
        if (lamps.rx >= 0)
            w.LEDRX()->Update(lamps.rx, false);
    }
    if (goesOn)
        return;
    if (mState.progressWindow() && dialogs)
        dialogs->closeTransferProgress(w);
    if (!sender || sender->isDone)
        return;
    const bool ended = ModemState::isFinalStatus(last);
    if (ended)
        sender->isDone = true;
    if (!result.text.isEmpty())
        reportTransferEnd(sender, result.text, result.flags);
    if (ended)
        w.core().flags().ScriptIsRunning = false;
}

void WindowTransfer::reportTransferEnd(multiModem *transfer, const QString &text, int flags)
{
    if (w.core().flags().ScriptIsRunning) {
        // A script's transfer never waits on a dialog.
        if (w.core().settings().connection.UseConnectionErrorNotifications &&
            AppState::instance()) {
            WindowErrorTarget target(&w);
            AppState::instance()->ErrorMessage(QStringLiteral("Brenvale"), QString(), text, &target,
                                               true, 0);
        }
        return;
    }
    if (flags == 16)
        showTransferFailure(transfer, text);
    else
        Globals::MsgBoxNew(text, flags,
                           QStringLiteral("Brenvale - File Transfer (%1)").arg(w.WindowTitle()));
}

void WindowTransfer::showTransferFailure(multiModem *transfer, const QString &text)
{
    // Taken now: the transfer object may be replaced while the dialog waits.
    const QStringList log = transfer->Log;
    const int mode = transfer->Mode();
    MyMessageDialog dialog;
    dialog.Icon = Platform::DialogIcon::Caution;
    dialog.ActionButton.Caption = QStringLiteral("Ok");
    dialog.CancelButton.Visible = false;
    dialog.AlternateActionButton = {QStringLiteral("Show log..."), true, false};
    dialog.Title = QStringLiteral("Brenvale - File Transfer (%1)").arg(w.WindowTitle());
    dialog.Message = text;
    if (dialog.ShowModal() != MyMessageDialog::Pressed::Alternate)
        return;
    const QString path = TransferLog::write(log, mode, QDateTime::currentDateTime());
    if (path.isEmpty()) {
        Globals::MsgBoxNew(QStringLiteral("The transfer log could not be written.\n\nThe "
                                          "temporary folder cannot be written to."),
                           48, dialog.Title);
        return;
    }
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return;
    // No program to show it (no desktop, say): the user can still find it.
    MyMessageDialog where;
    where.Icon = Platform::DialogIcon::Caution;
    where.Title = dialog.Title;
    where.Message = QStringLiteral("The transfer log could not be opened.");
    where.Explanation = QStringLiteral("It was written to this file:\n%1")
                            .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    where.ShowModal();
}
