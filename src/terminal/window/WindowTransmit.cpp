// The line-entry row and the transmit side of the window: the send path, its two threads, the
// handlers of the line-entry field, and paste, dropped items and text files, each ending in the
// send path.
#include "terminal/window/WindowTransmit.h"

#include "common/AppSounds.h"
#include "common/Globals.h"
#include "connection/DataConnection.h"
#include "controls/NewBevelButton.h"
#include "core/TerminalCore.h"
#include "platform/CooperativeThread.h"
#include "stores/AppState.h"
#include "stores/NotificationsGlobals.h"
#include "terminal/ProgressWheel.h"
#include "terminal/window/TxMacroSession.h"
#include "terminal/window/TxSender.h"
#include "terminal/window/WindowCapture.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowDialogs.h"
#include "terminal/window/WindowMacros.h"
#include "terminal/window/WindowReceive.h"
#include "terminal/window/winTerm.h"
#include "transmit/HexPaste.h"
#include "transmit/TransmitKeys.h"
#include "transmit/TransmitThread.h"
#include "transmit/TxSendSettings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalBlocker>
#include <QUrl>

// Only the window reference is set in this list; the TxSender that the methods below work through
// comes with createTransmitThread("txThread"), so that call has to precede a Send or a key press.
WindowTransmit::WindowTransmit(winTerm &window)
    : w(window)
{}

// The name decides the wiring. "txThread" also creates the sender and hooks it to the window;
// another name gets the macro session, which needs that sender, so "txThread" must be created
// first. Made the other way round, the second thread is returned without a session and nothing
// reports it.
TransmitThread *WindowTransmit::createTransmitThread(const QString &name)
{
    auto *thread = new TransmitThread(&w);
    thread->setObjectName(name);
    if (name == QLatin1String("txThread")) {
        mTxSender = new TxSender(w, *thread);
        // The callbacks hold this object and ask the window for its connection, receive and
        // capture parts at the moment of the call, so this object must outlive the sender's use of
        // them.
        mTxSender->symbolTime = [this] { return w.connection().SymbolTime(); };
        mTxSender->localEcho = [this](const QByteArray &data) { w.receive().DoLocalEcho(data); };
        mTxSender->capture = [this](const QByteArray &data, const QString &label, bool now) {
            w.capture().CaptureSent(data, label, now);
        };
        mTxSender->forward = [this](const QByteArray &data) {
            w.receive().ForwardData(data, QStringLiteral("T"));
        };
        // Either the notification or the sound, not both: without an AppState, or with
        // notifications turned off, the sound plays, provided SendTextDone() yields one.
        mTxSender->sendDone = [](const QString &fileName) {
            AppState *app = AppState::instance();
            if (app && app->Pref_AllowNotifications)
                NotificationsGlobals::SendNotification(QStringLiteral("File transmission complete"),
                                                       QStringLiteral("Brenvale"), fileName, 0,
                                                       5000, 1);
            else if (SoundRef sound = SendTextDone())
                sound->play();
        };
    } else if (mTxSender) {
        w.macros().createSession(*thread, *mTxSender);
        // Set only once the session exists, since the callback goes through txMacros() without a
        // check.
        mTxSender->runAutoMacro = [this](const AutoMacroRequest &request) {
            w.macros().txMacros()->runAutoMacro(request);
        };
    }
    return thread;
}

void WindowTransmit::Send(const QByteArray &data, bool allowLocalEcho, bool startNow,
                          bool suppressProgress, bool skipAutoMacros)
{
    mTxSender->Send(data, allowLocalEcho, startNow, suppressProgress, skipAutoMacros);
}

void WindowTransmit::StartTXthread()
{
    mTxSender->StartTXthread();
}

void WindowTransmit::KillTXthread()
{
    // The sender is stopped before the wheel is hidden; the wheel is optional, the sender is not.
    mTxSender->KillTXthread();
    if (ProgressWheel *wheel = w.wheelStatus()) {
        wheel->hide();
        wheel->update();
    }
}

Platform::CooperativeThread *WindowTransmit::transmitThread() const
{
    // A hooked thread takes precedence over the registered one. The cast gives null when nothing
    // is registered under the name or the object is of another type, so callers must expect null.
    if (mTxThreadHook)
        return mTxThreadHook.data();
    return qobject_cast<Platform::CooperativeThread *>(
        w.registeredControl(QStringLiteral("txThread")));
}

Platform::CooperativeThread *WindowTransmit::macroThread() const
{
    if (mTxMacroThreadHook)
        return mTxMacroThreadHook.data();
    return qobject_cast<Platform::CooperativeThread *>(
        w.registeredControl(QStringLiteral("txMacroThread")));
}

void WindowTransmit::setTxThreadHook(Platform::CooperativeThread *thread)
{
    // Passing null removes the hook, and transmitThread() goes back to the registered control.
    mTxThreadHook = thread;
}

void WindowTransmit::setTxMacroThreadHook(Platform::CooperativeThread *thread)
{
    mTxMacroThreadHook = thread;
}

// Takes a fresh snapshot of the window's state for one key decision. It mixes the sender's own
// settings (enter, tab replacement, special keys) with the window's, and must not be kept: port,
// flow and macro state can differ at the next key.
KeyContext WindowTransmit::transmitKeyContext() const
{
    const TxSendSettings &settings = mTxSender->settings;
    KeyContext context;
    DataConnection *port = w.tPort();
    context.portOpen = w.core().link().PortOpen;
    // Holds only for a TCP connection that is listening; with no port object it is false.
    context.tcpServerWaiting =
        port && port->ConnectionType() == DataConnection::TCP && port->TCPisListening();
    context.macroRunning = w.txMacroThread() && w.txMacroThread()->isRunning();
    // Either kind of halt is enough; whether it blocks keys is left to the setting passed next.
    context.flowHalted = w.core().flow().TxFlowHaltedCTS || w.core().flow().TxFlowHaltedXOFF;
    context.blockKeystrokesWhileFlowHalted =
        w.core().settings().connection.BlockKeystrokesWhileFlowHalted;
    context.terminalMode = w.core().settings().view.TerminalMode;
    context.emulateSpecialKeys = settings.EmulateSpecialKeys;
    context.replaceTab = settings.ReplaceTab;
    context.tabSpaces = w.core().settings().transmit.TABSpaces;
    context.enter = settings.enter;
    return context;
}

// TransmitKeys decides, this method carries it out. True means the key is used up, also when it
// only beeped; false leaves it to the view.
bool WindowTransmit::KeyPressed(const QString &key)
{
    const KeyOutcome outcome =
        TransmitKeys::KeyPressed(key.toUtf8(), currentKeyModifiers(), transmitKeyContext());
    switch (outcome.action) {
    case KeyOutcome::Action::LeaveToView:
        return false;
    case KeyOutcome::Action::Beep:
        QApplication::beep();
        return true;
    case KeyOutcome::Action::ToLineMode:
        // Focus moves first, so the keys that follow go to the field directly. This key is then
        // offered to the line handler, which may send it or walk the history; only if it declines
        // is the key inserted as text. Without a field the key is dropped, yet still counts as
        // used.
        if (QLineEdit *line = w.txtLine()) {
            line->setFocus();
            if (!LineModeKeyPressed(key))
                line->insert(key); // the field edits as if the key had been typed there
        }
        return true;
    default:
        Send(outcome.bytes);
        return true;
    }
}

// The settings may have brought another history since the last look.
void WindowTransmit::syncHistoryLines()
{
    TxHistory &history = mTxSender->history;
    // Lines are handed over only when they differ, so a key press on an unchanged history leaves
    // the history object alone.
    if (history.lines() != w.core().settings().transmit.TXHistory)
        history.setLines(w.core().settings().transmit.TXHistory);
}

// Line-entry counterpart of KeyPressed, reached from there and from txtLine_KeyDown. False means
// the field should edit with the key itself; true means it has been dealt with here.
bool WindowTransmit::LineModeKeyPressed(const QString &key)
{
    QLineEdit *line = w.txtLine();
    const QString text = line ? line->text() : QString();
    const KeyOutcome outcome = TransmitKeys::LineModeKeyPressed(key.toUtf8(), currentKeyModifiers(),
                                                                transmitKeyContext(), text);
    TxHistory &history = mTxSender->history;
    // Has to come before the switch: mirrorHistory() later copies the sender's lines over the
    // settings, and a stale list would wipe out one the settings had just brought in.
    syncHistoryLines();
    switch (outcome.action) {
    case KeyOutcome::Action::LeaveToView:
        return false;
    case KeyOutcome::Action::Beep:
        QApplication::beep();
        return true;
    case KeyOutcome::Action::HistoryUp:
        if (history.up())
            UpdateLine();
        return true;
    case KeyOutcome::Action::HistoryDown:
        if (history.down())
            UpdateLine();
        return true;
    case KeyOutcome::Action::SendLine:
        Send(outcome.bytes);
        // The window is marked as changed only if the history took the line and the history is to
        // be saved. The line text was copied at the top, so clearing the field below loses
        // nothing.
        if (history.AddToHistory(text) && w.core().settings().transmit.SaveTXHistory)
            w.setContentsChanged(true);
        // Runs after the line is added, so the settings receive the list with it.
        mirrorHistory();
        if (line)
            line->clear();
        return true;
    default:
        Send(outcome.bytes);
        return true;
    }
}

// Shows the history's current entry in the field. With the field's signals blocked,
// txtLine_TextChange does not run for it, so mirrorHistory() is what tells mLineEntry of the new
// position and line.
void WindowTransmit::UpdateLine()
{
    mirrorHistory();
    if (QLineEdit *line = w.txtLine()) {
        QSignalBlocker quiet(line); // showing an entry is no edit of the line being typed
        line->setText(mTxSender->history.displayText());
        line->end(false);
    }
}

// The opposite direction to syncHistoryLines(): the sender's history overwrites the settings. Call
// it after a change to the history, or the next sync would put the old lines back.
void WindowTransmit::mirrorHistory()
{
    w.core().settings().transmit.TXHistory = mTxSender->history.lines();
    mLineEntry.follow(mTxSender->history.index(), mTxSender->history.currentLine());
}

KeyModifiers WindowTransmit::currentKeyModifiers() const
{
    // Read from the application, not passed in with the key, so the key handlers must run while
    // that key is being handled.
    return KeyModifiers::fromQt(QGuiApplication::keyboardModifiers());
}

void WindowTransmit::ResetTXHistory()
{
    mTxSender->history.ResetTXHistory();
    // Empties the settings' copy too; otherwise the next key or history click would restore the
    // lines from there.
    mirrorHistory();
    if (NewBevelButton *button = w.btnHistory(); button && button->Menu())
        button->Menu()->clear();
    w.noteHandler(QStringLiteral("ResetTXHistory"), &w);
}

void WindowTransmit::txtLine_TextChange(QLineEdit *field)
{
    mTxSender->history.textChanged(field->text());
    mLineEntry.typed(field->text());
    w.noteHandler(QStringLiteral("txtLine_TextChange"), field);
}

void WindowTransmit::txtLine_Open(QLineEdit *field)
{
    w.noteHandler(QStringLiteral("txtLine_Open"), field);
}

bool WindowTransmit::txtLine_KeyDown(QLineEdit *field, const QString &key)
{
    w.noteHandler(QStringLiteral("txtLine_KeyDown"), field);
    // The hidden field of raw mode takes no keys.
    return w.core().settings().view.TerminalMode != 1 || LineModeKeyPressed(key);
}

void WindowTransmit::txThread_Run(TransmitThread *) {}

void WindowTransmit::txMacroThread_Run(TransmitThread *) {}

void WindowTransmit::btnHistory_MenuSelected(NewBevelButton *button, QAction *chosen)
{
    w.noteHandler(QStringLiteral("btnHistory_MenuSelected"), button);
    // The index is the one btnHistory_MouseDown stored in the action's data. No chosen action, or
    // an index the history refuses, leaves the field as it is.
    if (chosen && mTxSender->history.select(chosen->data().toInt()))
        UpdateLine();
}

bool WindowTransmit::btnHistory_MouseDown(NewBevelButton *button, int, int)
{
    w.noteHandler(QStringLiteral("btnHistory_MouseDown"), button);
    // Synced before the menu is filled, so that the captions and their indexes belong to the
    // settings' present lines.
    syncHistoryLines();
    if (!button->Menu())
        button->setMenu(new QMenu(button));
    if (QMenu *menu = button->Menu()) {
        // The menu object is made once and owned by the button, but its entries are rebuilt at
        // each press; clearing deletes the earlier actions, so no pointer to one may be kept.
        menu->clear();
        for (const TxHistory::MenuItem &item : mTxSender->history.menuItems())
            menu->addAction(item.caption)->setData(item.index);
    }
    return false;
}

void WindowTransmit::PasteText()
{
    w.noteHandler(QStringLiteral("PasteText"), &w);
    // Checked before the clipboard is read: a running macro keeps the send path to itself, and a
    // closed port has nowhere to send.
    if (w.txMacroThread()->isRunning() || !w.core().link().PortOpen) {
        QApplication::beep();
        return;
    }
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    if (!clip || !clip->hasText())
        return;
    // The flag is true only for ViewerMode 1. Refused content beeps, while content that amounts to
    // nothing ends silently.
    const HexPaste paste =
        HexPaste::forView(clip->text(), w.core().settings().view.ViewerMode == 1);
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

void WindowTransmit::SendTextFile(const QString &path)
{
    // Stays silent while a script runs, so a failed file cannot hold the script up with a message.
    auto report = [this] {
        if (w.core().flags().ScriptIsRunning)
            return;
        if (AppState *app = AppState::instance())
            app->ErrorMessage(QStringLiteral("Send Text File (%1)").arg(w.WindowTitle()),
                              QStringLiteral("An Error occured."),
                              QStringLiteral("The selected file could not be opened."), nullptr,
                              false, 3);
    };
    if (path.isEmpty()) {
        report();
        return;
    }
    // The folder is remembered even if the file then fails to open.
    w.dialogMemory().setLastSendTextFolder(QFileInfo(path).absolutePath());
    QFile file(path);
    // Opened without text translation, so line endings reach the sender as they are in the file.
    if (!file.open(QIODevice::ReadOnly)) {
        report();
        return;
    }
    const QByteArray content = file.readAll();
    // readAll() has no way to report a failure and returns what it got so far; only error() tells
    // a short read from a complete one.
    if (file.error() != QFileDevice::NoError) {
        report(); // nothing of a file that could not be read whole is queued
        return;
    }
    file.close();
    // Set before Send so the name is in place when the sender takes the bytes; a failed read
    // returns earlier and leaves the previous name. For "/tmp/a.txt" it is "a.txt".
    mTxSender->CurrentSendFile = QFileInfo(path).fileName();
    Send(content);
}

void WindowTransmit::ProcessFileDrop(const QMimeData *item, Qt::DropAction)
{
    w.noteHandler(QStringLiteral("ProcessFileDrop"), &w);
    if (!w.core().link().PortOpen || w.txMacroThread()->isRunning()) {
        QApplication::beep();
        return;
    }
    if (!item)
        return;
    // URLs win over text and this branch always returns, so a dropped web link is ignored, not
    // sent as text: toLocalFile() is empty for it. Two files bring the message and neither is
    // sent.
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
    if (item->hasText())
        Send(item->text().toUtf8());
}

void WindowTransmit::ShowSendString()
{
    if (WindowDialogs *dialogs = WindowDialogs::installed())
        dialogs->showSendString(w);
}
