// File transfer: what the terminal window does with the reports of its transfer thread.
#include "terminal/window/WindowTransfer.h"

#include "terminal/window/winTerm.h"

#include "common/Globals.h"
#include "common/MyMessageDialog.h"
#include "controls/LED.h"
#include "core/TerminalCore.h"
#include "platform/WebPage.h"
#include "stores/AppState.h"
#include "terminal/window/WindowDialogs.h"
#include "terminal/window/WindowErrorTarget.h"
#include "terminal/window/WindowStatusBar.h"
#include "transfer/FileTransferState.h"
#include "transfer/TransferLog.h"
#include "transfer/TransferStatusText.h"
#include "transfer/multiModem.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <utility>

namespace {

enum class Kind { Snapshot, TXbytes, RXbytes, Other };

// Told apart by their keys.
Kind kindOf(const QVariantMap &dictionary)
{
    if (dictionary.contains(QStringLiteral("Mode")))
        return Kind::Snapshot;
    if (dictionary.contains(QStringLiteral("TXbytes")))
        return Kind::TXbytes;
    return dictionary.contains(QStringLiteral("RXbytes")) ? Kind::RXbytes : Kind::Other;
}

qint64 statusOf(const QVariantMap &snapshot)
{
    return snapshot.value(QStringLiteral("Status")).toLongLong();
}

void countBytes(qint64 &lamp, quint64 &counter, const QVariantMap &dictionary, const QString &key)
{
    const qint64 count = dictionary.value(key).toLongLong();
    if (count > 0) {
        lamp = 0;
        counter += quint64(count);
    } else {
        lamp = 1;
    }
}

struct Found
{
    const QVariantMap *snapshot = nullptr;
    qint64 status = 0;
};

// The batch's newest snapshot whose status passes, searched from its end: only a batch's newest
// few are ever looked into.
Found newest(const QList<QVariantMap> &dictionaries, bool (*passes)(qint64))
{
    for (auto it = dictionaries.crbegin(); it != dictionaries.crend(); ++it) {
        if (kindOf(*it) != Kind::Snapshot)
            continue;
        if (const qint64 status = statusOf(*it); passes(status))
            return {&*it, status};
    }
    return {};
}

bool isRunning(qint64 status)
{
    return status == ModemState::Transferring || status == ModemState::Starting;
}

// The statuses that carry a report: -1, 0 and above 0 (a user's cancel, -10, carries none).
bool isReported(qint64 status)
{
    return status >= ModemState::Failed;
}

void showLamps(winTerm &window, const TransferStatusText::Lamps &lamps)
{
    if (lamps.tx >= 0)
        window.LEDTX()->Update(lamps.tx, false);
    if (lamps.rx >= 0)
        window.LEDRX()->Update(lamps.rx, false);
}

// A running transfer: the lamps and its newest snapshot show at once, since the transfer sends
// its reports at a rate people can read; a starting one shows its protocol line alone.
void showRunning(winTerm &window, Found running, const TransferStatusText::Lamps &lamps)
{
    showLamps(window, lamps);
    WindowDialogs *dialogs = WindowDialogs::installed();
    if (!running.snapshot || !window.fileTransfer().progressWindow() || !dialogs)
        return;
    if (running.status == ModemState::Starting) {
        dialogs->updateTransferProgress(window, QStringLiteral("Connecting..."), QString(),
                                        TransferStatusText::protocolText(*running.snapshot),
                                        QString(), 0, 0);
        return;
    }
    const TransferStatusText::Progress p = TransferStatusText::progress(*running.snapshot);
    dialogs->updateTransferProgress(window, p.description, p.packets, p.protocol, p.errors, p.value,
                                    p.maximum);
}

} // namespace

void WindowTransfer::FileXferStatusUpdateHandler(multiModem *sender,
                                                 const QList<QVariantMap> &dictionaries)
{
    // Every dictionary counts its bytes and sets the lamps; of the snapshots only the newest
    // matters, and only once the batch is through.
    TransferStatusText::Lamps lamps;
    Kind lastKind = Kind::Other;
    bool snapshotSeen = false;
    for (const QVariantMap &dictionary : dictionaries) {
        lastKind = kindOf(dictionary);
        if (lastKind == Kind::Snapshot)
            snapshotSeen = true;
        else if (lastKind == Kind::TXbytes)
            countBytes(lamps.tx, w.core().counters().ByteCountTX, dictionary,
                       QStringLiteral("TXbytes"));
        else if (lastKind == Kind::RXbytes)
            countBytes(lamps.rx, w.core().counters().ByteCountRX, dictionary,
                       QStringLiteral("RXbytes"));
    }
    // A batch's counts stand for all its traffic, the snapshot after them too: a lamp goes dark
    // only where no byte moved.
    if (snapshotSeen) {
        lamps.tx = lamps.tx < 0 ? 1 : lamps.tx;
        lamps.rx = lamps.rx < 0 ? 1 : lamps.rx;
    }
    const qint64 last = dictionaries.isEmpty()       ? 0
                        : lastKind == Kind::Snapshot ? statusOf(dictionaries.constLast())
                                                     : qint64(ModemState::Transferring);
    if (isRunning(last)) {
        showRunning(w,
                    lastKind == Kind::Snapshot ? Found{&dictionaries.constLast(), last}
                                               : newest(dictionaries, isRunning),
                    lamps);
        return;
    }
    showLamps(w, lamps);
    if (mState.progressWindow())
        if (WindowDialogs *dialogs = WindowDialogs::installed())
            dialogs->closeTransferProgress(w);
    if (!sender || sender->isDone)
        return;
    const bool ended = ModemState::isFinalStatus(last);
    if (ended)
        sender->isDone = true;
    if (last == ModemState::UserCanceled)
        noteUserCancel(dictionaries.constLast());
    const Found reported = newest(dictionaries, isReported);
    const TransferStatusText::Result result = reported.snapshot
                                                  ? TransferStatusText::result(*reported.snapshot)
                                                  : TransferStatusText::Result();
    if (!result.text.isEmpty())
        reportTransferEnd(sender, result.text, result.flags);
    if (ended)
        w.core().flags().ScriptIsRunning = false;
}

void WindowTransfer::noteUserCancel(const QVariantMap &snapshot)
{
    // A user's cancel gets no box: what it kept is said where the window says its state.
    mEndNote = TransferStatusText::keptFilesText(snapshot);
    if (!mEndNote.isEmpty())
        w.statusBar().SetStatusLabels();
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
    // A window that closes has had its last word in its close question, or closes unasked.
    if (w.isClosing()) {
        qWarning().noquote() << "Not shown, as its window closes:" << text.simplified();
        return;
    }
    Report report{text, flags, {}, transfer->Mode()};
    // Taken now: the transfer object may be replaced while the dialog waits.
    if (flags == 16)
        report.log = transfer->logLines();
    if (winTerm::closeQuestionWaiting()) {
        mHeld = std::move(report);
        return;
    }
    showReport(report);
}

void WindowTransfer::showHeldResult()
{
    if (!mHeld || winTerm::closeQuestionWaiting())
        return;
    const Report report = *std::exchange(mHeld, std::nullopt);
    if (w.isClosing()) {
        qWarning().noquote() << "Not shown, as its window closes:" << report.text.simplified();
        return;
    }
    showReport(report);
}

void WindowTransfer::showReport(const Report &report)
{
    if (report.flags == 16)
        showTransferFailure(report);
    else
        Globals::MsgBoxNew(report.text, report.flags,
                           QStringLiteral("Brenvale - File Transfer (%1)").arg(w.WindowTitle()));
}

void WindowTransfer::showTransferFailure(const Report &report)
{
    MyMessageDialog dialog;
    dialog.Icon = Platform::DialogIcon::Caution;
    dialog.ActionButton.Caption = QStringLiteral("Ok");
    dialog.CancelButton.Visible = false;
    dialog.AlternateActionButton = {QStringLiteral("Show log..."), true, false};
    dialog.Title = QStringLiteral("Brenvale - File Transfer (%1)").arg(w.WindowTitle());
    dialog.Message = report.text;
    if (dialog.ShowModal() != MyMessageDialog::Pressed::Alternate)
        return;
    const QString path = TransferLog::write(report.log, report.mode, QDateTime::currentDateTime());
    if (path.isEmpty()) {
        Globals::MsgBoxNew(QStringLiteral("The transfer log could not be written.\n\nThe "
                                          "temporary folder cannot be written to."),
                           48, dialog.Title);
        return;
    }
    // No program to show it (no desktop, or none for text): the user can still find it.
    Platform::openWebPage(QUrl::fromLocalFile(path), [title = dialog.Title, path] {
        MyMessageDialog where;
        where.Icon = Platform::DialogIcon::Caution;
        where.Title = title;
        where.Message = QStringLiteral("The transfer log could not be opened.");
        where.Explanation = QStringLiteral("It was written to this file:\n%1")
                                .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
        where.ShowModal();
    });
}
