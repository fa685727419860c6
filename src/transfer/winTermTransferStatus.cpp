// File transfer: what the terminal window does with the reports of its transfer thread.
#include "terminal/winTerm.h"

#include "app/App.h"
#include "app/Globals.h"
#include "app/MyMessageDialog.h"
#include "controls/LED.h"
#include "terminal/WindowErrorTarget.h"
#include "transfer/TransferLog.h"
#include "transfer/TransferStatusText.h"
#include "transfer/WinFileXferProgress.h"
#include "transfer/multiModem.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

// A count of zero or less leaves the counter as it is and gives the lamp the same update that
// showSnapshot() gives both lamps.
void countBytes(LED *lamp, quint64 &counter, qint64 count)
{
    if (count > 0) {
        lamp->Update(0, false);
        counter += quint64(count);
    } else {
        lamp->Update(1, false);
    }
}

// A snapshot into the progress window, or into the result of an ended transfer.
void showSnapshot(winTerm &window, const QVariantMap &snapshot, TransferStatusText::Result *result)
{
    const qint64 status = snapshot.value(QStringLiteral("Status")).toLongLong();
    // Without a progress window a snapshot still counts: a status from Failed upwards fills the
    // result, and both lamps are updated whatever the status.
    WinFileXferProgress *progress = window.mWinFileXferProgress;
    if (status == ModemState::Starting && progress) {
        progress->Update(QStringLiteral("Connecting..."), QString(),
                         TransferStatusText::protocolText(snapshot), QString(), 0, 0);
    } else if (status == ModemState::Transferring && progress) {
        const TransferStatusText::Progress p = TransferStatusText::progress(snapshot);
        progress->Update(p.description, p.packets, p.protocol, p.errors, p.value, p.maximum);
    } else if (status >= ModemState::Failed) {
        *result = TransferStatusText::result(snapshot);
    }
    window.LEDTX()->Update(1, false);
    window.LEDRX()->Update(1, false);
}

} // namespace

// Works through the reports in order, and the last one decides what follows. A report with a
// "Mode" key is a snapshot; one without it is taken as a byte count and implies that the transfer
// still runs. The closing steps below are therefore reached only when the list does not end in a
// count or a snapshot of a starting or running transfer.
void winTerm::FileXferStatusUpdateHandler(multiModem *sender,
                                          const QList<QVariantMap> &dictionaries)
{
    qint64 last = 0;
    TransferStatusText::Result result;
    for (const QVariantMap &dictionary : dictionaries) {
        if (dictionary.contains(QStringLiteral("Mode"))) {
            showSnapshot(*this, dictionary, &result);
            last = dictionary.value(QStringLiteral("Status")).toLongLong();
            continue;
        }
        // One report counts for one direction: if it held both keys, only TXbytes would be added.
        if (dictionary.contains(QStringLiteral("TXbytes")))
            countBytes(LEDTX(), ByteCountTX,
                       dictionary.value(QStringLiteral("TXbytes")).toLongLong());
        else if (dictionary.contains(QStringLiteral("RXbytes")))
            countBytes(LEDRX(), ByteCountRX,
                       dictionary.value(QStringLiteral("RXbytes")).toLongLong());
        last = ModemState::Transferring;
    }
    if (last == ModemState::Transferring || last == ModemState::Starting)
        return;
    if (mWinFileXferProgress)
        mWinFileXferProgress->close();
    // The progress window is closed even without a sender. The isDone flag then keeps the end of
    // one transfer from being reported twice.
    if (!sender || sender->isDone)
        return;
    // Marked before the report, because a dialog may wait for the user there; a further report for
    // this sender meanwhile stops at the check above.
    const bool ended = ModemState::isFinalStatus(last);
    if (ended)
        sender->isDone = true;
    if (!result.text.isEmpty())
        reportTransferEnd(sender, result.text, result.flags);
    // Cleared only after reportTransferEnd(), which reads it to choose between the notification
    // and a dialog. Cleared earlier, a script's transfer would open a dialog.
    if (ended)
        ScriptIsRunning = false;
}

void winTerm::reportTransferEnd(multiModem *transfer, const QString &text, int flags)
{
    // In this branch flags plays no part, and with notifications off or no App instance the end
    // passes without a message.
    if (ScriptIsRunning) {
        // A script's transfer never waits on a dialog.
        if (UseConnectionErrorNotifications && App::instance()) {
            WindowErrorTarget target(this);
            App::instance()->ErrorMessage(QStringLiteral("Brenvale"), QString(), text, &target,
                                          true, 0);
        }
        return;
    }
    // Only the exact value 16 leads to the dialog that offers the log; other flags go to the
    // message box unchanged.
    if (flags == 16)
        showTransferFailure(transfer, text);
    else
        Globals::MsgBoxNew(text, flags,
                           QStringLiteral("Brenvale - File Transfer (%1)").arg(WindowTitle()));
}

void winTerm::showTransferFailure(multiModem *transfer, const QString &text)
{
    // Taken now: the transfer object may be replaced while the dialog waits.
    const QStringList log = transfer->Log;
    const int mode = transfer->Mode();
    MyMessageDialog dialog;
    dialog.Icon = Platform::DialogIcon::Caution;
    dialog.ActionButton.Caption = QStringLiteral("Ok");
    dialog.CancelButton.Visible = false;
    dialog.AlternateActionButton = {QStringLiteral("Show log..."), true, false};
    dialog.Title = QStringLiteral("Brenvale - File Transfer (%1)").arg(WindowTitle());
    dialog.Message = text;
    // The log is written only when asked for: any other way of closing the dialog ends here and
    // leaves no file.
    if (dialog.ShowModal() != MyMessageDialog::Pressed::Alternate)
        return;
    const QString path = TransferLog::write(log, mode, QDateTime::currentDateTime());
    if (path.isEmpty()) {
        Globals::MsgBoxNew(QStringLiteral("The transfer log could not be written.\n\nThe "
                                          "preferences folder cannot be written to."),
                           48, dialog.Title);
        return;
    }
    // fromLocalFile() keeps characters such as # part of the path, where parsing the path as a URL
    // would cut it there.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
