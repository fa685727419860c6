// The line-entry row and the transmit side of the window: the send path, its two threads and
// the handlers of the line-entry field.
#include "terminal/window/WindowConnection.h"
#include "terminal/window/winTerm.h"

#include "common/AppSounds.h"
#include "connection/DataConnection.h"
#include "controls/NewBevelButton.h"
#include "core/TerminalCore.h"
#include "stores/AppState.h"
#include "stores/NotificationsGlobals.h"
#include "terminal/ProgressWheel.h"
#include "terminal/window/TxMacroSession.h"
#include "terminal/window/TxSender.h"
#include "transmit/TransmitKeys.h"
#include "transmit/TransmitThread.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>

// Must be called for "txThread" first: that call builds the sender, and a later call with another
// name builds the macro session on top of it. With the order reversed the macro thread is made but
// gets no session. Most methods below use mTxSender or mTxMacros without a check, so both calls
// have to come before them.
void winTerm::createTransmitThread(const QString &name)
{
    auto *thread = new TransmitThread(this);
    thread->setObjectName(name);
    registerControl(name, -1, thread);
    if (name == QLatin1String("txThread")) {
        mTxSender = new TxSender(*this, *thread);
        // The sender reaches the rest of the window through these functions: timing, echo,
        // capture, forwarding and the end of a file. They capture the window, so the sender must
        // not call them after the window is gone.
        mTxSender->symbolTime = [this] { return connection().SymbolTime(); };
        mTxSender->localEcho = [this](const QByteArray &data) { DoLocalEcho(data); };
        mTxSender->capture = [this](const QByteArray &data, const QString &label, bool now) {
            CaptureSent(data, label, now);
        };
        mTxSender->forward = [this](const QByteArray &data) {
            ForwardData(data, QStringLiteral("T"));
        };
        // Notification or sound, not both: the sound plays only if notifications are off or there
        // is no AppState, and only if one is found.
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
        mTxMacros = new TxMacroSession(*this, *thread, *mTxSender);
        // Set here and not with the others because it needs the macro session, which has just been
        // built.
        mTxSender->runAutoMacro = [this](const AutoMacroRequest &request) {
            mTxMacros->runAutoMacro(request);
        };
    }
}

// The macro text is passed on as UTF-8 bytes.
void winTerm::DoTxMacro(const QString &macroText, const QString &label)
{
    mTxMacros->DoTxMacro(macroText.toUtf8(), label);
}

void winTerm::AbortMacro()
{
    mTxMacros->AbortMacro();
}

void winTerm::Send(const QByteArray &data, bool allowLocalEcho, bool startNow,
                   bool suppressProgress, bool skipAutoMacros)
{
    mTxSender->Send(data, allowLocalEcho, startNow, suppressProgress, skipAutoMacros);
}

void winTerm::StartTXthread()
{
    mTxSender->StartTXthread();
}

// The wheel is hidden at once instead of waiting for the next connection tick to notice that the
// sender has stopped.
void winTerm::KillTXthread()
{
    mTxSender->KillTXthread();
    if (ProgressWheel *wheel = wheelStatus()) {
        wheel->hide();
        wheel->update();
    }
}

// Collects what the key translation needs to know into a plain value. It is built anew for each
// key, so a changed setting or a halted line counts from the next key on, and TransmitKeys gets no
// access to the window itself.
KeyContext winTerm::transmitKeyContext() const
{
    const TxSendSettings &settings = mTxSender->settings;
    KeyContext context;
    DataConnection *port = tPort();
    context.portOpen = core().link().PortOpen;
    context.tcpServerWaiting =
        port && port->ConnectionType() == DataConnection::TCP && port->TCPisListening();
    // The macro thread may not have been created yet, hence the check before asking it.
    context.macroRunning = txMacroThread() && txMacroThread()->isRunning();
    context.flowHalted = core().flow().TxFlowHaltedCTS || core().flow().TxFlowHaltedXOFF;
    context.blockKeystrokesWhileFlowHalted =
        core().settings().connection.BlockKeystrokesWhileFlowHalted;
    context.terminalMode = core().settings().view.TerminalMode;
    context.emulateSpecialKeys = settings.EmulateSpecialKeys;
    context.replaceTab = settings.ReplaceTab;
    context.tabSpaces = core().settings().transmit.TABSpaces;
    context.enter = settings.enter;
    return context;
}

// Handles a key typed in the data view. True means that the key has been dealt with, also when the
// outcome was just a beep; false leaves it to the view.
bool winTerm::KeyPressed(const QString &key)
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
        // The focus moves first, so the keys that follow go straight to the line field. This one
        // key still has to be passed on by hand.
        if (QLineEdit *line = txtLine()) {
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

// Handles a key for the line field, with the same meaning of the result as KeyPressed. The text is
// read at the start, so the history gets the line as it was typed even though the field is cleared
// on sending.
bool winTerm::LineModeKeyPressed(const QString &key)
{
    QLineEdit *line = txtLine();
    const QString text = line ? line->text() : QString();
    const KeyOutcome outcome = TransmitKeys::LineModeKeyPressed(key.toUtf8(), currentKeyModifiers(),
                                                                transmitKeyContext(), text);
    TxHistory &history = mTxSender->history;
    // mirrorHistory keeps the two lists equal after the changes made here, so a difference means
    // that the settings were changed from elsewhere, by a loaded file for example, and the
    // settings win.
    if (history.lines() != core().settings().transmit.TXHistory)
        history.setLines(
            core().settings().transmit.TXHistory); // the settings brought another history
    switch (outcome.action) {
    case KeyOutcome::Action::LeaveToView:
        return false;
    case KeyOutcome::Action::Beep:
        QApplication::beep();
        return true;
    case KeyOutcome::Action::HistoryUp:
        // The line is redrawn only if the history moved. At its end the key still counts as
        // handled, so the field doesn't act on it as well.
        if (history.up())
            UpdateLine();
        return true;
    case KeyOutcome::Action::HistoryDown:
        if (history.down())
            UpdateLine();
        return true;
    case KeyOutcome::Action::SendLine:
        Send(outcome.bytes);
        // The window's contents count as changed only if the line was added to the history and the
        // history is to be saved.
        if (history.AddToHistory(text) && core().settings().transmit.SaveTXHistory)
            setContentsChanged(true);
        mirrorHistory();
        // Signals are not blocked here, unlike in UpdateLine, so whoever listens to the field's
        // text learns that the line is now empty.
        if (line)
            line->clear();
        return true;
    default:
        Send(outcome.bytes);
        return true;
    }
}

void winTerm::UpdateLine()
{
    mirrorHistory();
    if (QLineEdit *line = txtLine()) {
        QSignalBlocker quiet(line); // showing an entry is no edit of the line being typed
        line->setText(mTxSender->history.displayText());
        // Puts the cursor behind the last character without selecting, so typing goes on at the
        // end of the entry.
        line->end(false);
    }
}

// Has to follow a change of the history. If sending a line makes the history three lines long and
// the settings still hold two, the check in LineModeKeyPressed would see a difference at the next
// key and set the history back to two.
void winTerm::mirrorHistory()
{
    core().settings().transmit.TXHistory = mTxSender->history.lines();
    mLineEntry.follow(mTxSender->history.index(), mTxSender->history.currentLine());
}

// Asks for the modifiers as they are at the moment of the call, so it belongs inside the handling
// of a key and not in work that is put off.
KeyModifiers winTerm::currentKeyModifiers() const
{
    return KeyModifiers::fromQt(QGuiApplication::keyboardModifiers());
}

// Passes typed text to both the history and the line entry, so that the two agree on the line
// being edited.
void winTerm::txtLine_TextChange(QLineEdit *field)
{
    mTxSender->history.textChanged(field->text());
    mLineEntry.typed(field->text());
    noteHandler(QStringLiteral("txtLine_TextChange"), field);
}

void winTerm::txtLine_Open(QLineEdit *field)
{
    noteHandler(QStringLiteral("txtLine_Open"), field);
}

bool winTerm::txtLine_KeyDown(QLineEdit *field, const QString &key)
{
    // The test below short-circuits: in any mode but 1, LineModeKeyPressed isn't called, so the
    // key sends nothing and the true result reports it as handled.
    noteHandler(QStringLiteral("txtLine_KeyDown"), field);
    // The hidden field of raw mode takes no keys.
    return core().settings().view.TerminalMode != 1 || LineModeKeyPressed(key);
}

void winTerm::txThread_Run(TransmitThread *) {}

void winTerm::txMacroThread_Run(TransmitThread *) {}

void winTerm::btnHistory_MenuSelected(NewBevelButton *button, QAction *chosen)
{
    noteHandler(QStringLiteral("btnHistory_MenuSelected"), button);
    // No action is chosen when the menu is dismissed. The number in its data is the history index
    // that btnHistory_MouseDown stored there.
    if (chosen && mTxSender->history.select(chosen->data().toInt()))
        UpdateLine();
}

// Refills the menu at each press so that it matches the current history. The settings are checked
// first, as in LineModeKeyPressed, because they may have brought other lines since the last key.
bool winTerm::btnHistory_MouseDown(NewBevelButton *button, int, int)
{
    noteHandler(QStringLiteral("btnHistory_MouseDown"), button);
    if (mTxSender->history.lines() != core().settings().transmit.TXHistory)
        mTxSender->history.setLines(core().settings().transmit.TXHistory);
    // The menu is made once, owned by the button, and reused after that.
    if (!button->Menu())
        button->setMenu(new QMenu(button));
    if (QMenu *menu = button->Menu()) {
        menu->clear();
        // The index travels in the action's data, so selecting an entry doesn't depend on its
        // caption.
        for (const TxHistory::MenuItem &item : mTxSender->history.menuItems())
            menu->addAction(item.caption)->setData(item.index);
    }
    return false;
}

// Empties the history in every place that holds it. Without the mirroring the settings would keep
// the old lines, and the next key or button press would bring them back.
void winTerm::ResetTXHistory()
{
    mTxSender->history.ResetTXHistory();
    mirrorHistory();
    if (NewBevelButton *button = btnHistory(); button && button->Menu())
        button->Menu()->clear();
    noteHandler(QStringLiteral("ResetTXHistory"), this);
}
