/*
 * Gives a terminal a separate window for composing text or hex bytes and sending them down its
 * connection. The checked radio button is the sole record of the format, and switching it converts
 * the text in place. Each change of the text is recorded for undo and, in Hex, regrouped, which
 * sets the text again and therefore needs a guard against re-entry. Keys pass through an event
 * filter that may send, switch format or swallow them before the text area sees them. A timer
 * keeps title and Send button in step with the terminal, whose settings are read afresh for each
 * send.
 */
#include "winSendString.h"

#include "core/TerminalCore.h"
#include "terminal/window/TxSender.h"
#include "transmit/EnterKeyEmulation.h"
#include "transmit/SendStringEntry.h"
#include "transmit/TxSendSettings.h"

#include "common/Globals.h"
#include "common/WindowPlacement.h"
#include "menus/Menu.h"
#include "stores/AppState.h"
#include "terminal/ViewFont.h"
#include "terminal/window/WindowTransmit.h"
// Goes when the terminal core owns the send path, the port state and the transmit settings.
#include "terminal/window/winTerm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>

#include "controls/KeyText.h"

namespace {

// Read at the moment of the call, so the keys held while Send is clicked or a key is pressed are
// what counts.
KeyModifiers heldModifiers()
{
    return KeyModifiers::fromQt(QGuiApplication::keyboardModifiers());
}

} // namespace

winSendString::winSendString(winTerm *term)
    : QWidget(nullptr, Qt::Window)
    , mTerm(term)
{
    // The window has no parent to delete it, so it frees itself on closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Send String"));
    buildForm();
    if (mTerm)
        mTerm->transmit().sendStringWindows().append(this);
    // Sets title and Send button right away instead of waiting for the first timer tick.
    UpdateWindow();
    WindowPlacement::centreOver(this, mTerm);
    // Above a terminal that is kept on top, so that it is not hidden behind it.
    if (Globals::TopMostWindowsExist())
        Globals::TopMost(this, true);
}

void winSendString::buildForm()
{
    resize(501, 175);
    setMinimumSize(64, 64);
    mRadio[0] = new QRadioButton(QStringLiteral("Plain"), this);
    mRadio[1] = new QRadioButton(QStringLiteral("Hex"), this);
    for (int i = 0; i < 2; ++i) {
        mRadio[i]->setObjectName(QStringLiteral("radioStringFormat(%1)").arg(i));
        // Switching turns one button off and the other on; the conversion must run once, for the
        // one turned on.
        connect(mRadio[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                radioStringFormat_Action(i);
        });
    }
    // This already fires the toggle handler, which returns at once because the text area does not
    // exist yet. Moving it below the creation of mText would run a conversion here.
    mRadio[0]->setChecked(true);
    mSend = new QPushButton(QStringLiteral("Send"), this);
    mSend->setObjectName(QStringLiteral("cmdSend"));
    mSend->setAutoDefault(false);
    connect(mSend, &QPushButton::clicked, this, &winSendString::cmdSend_Action);
    mText = new QTextEdit(this);
    mText->setObjectName(QStringLiteral("txtSendData"));
    // Pasted text loses its formatting, as plain characters are what gets sent.
    mText->setAcceptRichText(false);
    mText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mText->installEventFilter(this);
    connect(mText, &QTextEdit::textChanged, this, &winSendString::txtSendData_TextChange);
    mTimer = new QTimer(this);
    mTimer->setObjectName(QStringLiteral("ConnectionTimer"));
    connect(mTimer, &QTimer::timeout, this, &winSendString::UpdateWindow);
    // The terminal's title and port state are polled ten times a second, so a change shows within
    // about 100 ms.
    mTimer->start(100);

    auto *grid = new QGridLayout(this);
    grid->setMenuBar(Menu::instance()->barFor(this));
    grid->setContentsMargins(20, 20, 20, 20);
    grid->addWidget(mRadio[0], 0, 0);
    grid->addWidget(mRadio[1], 0, 1);
    grid->setColumnStretch(2, 1);
    grid->addWidget(mSend, 0, 3);
    grid->addWidget(mText, 1, 0, 1, 4);
    setTabOrder(mText, mSend);
    setTabOrder(mSend, mRadio[1]);
    setTabOrder(mRadio[1], mRadio[0]);
}

QRadioButton *winSendString::radioStringFormat(int index) const
{
    return index == 0 || index == 1 ? mRadio[index] : nullptr;
}

bool winSendString::hexFormat() const
{
    return mRadio[1]->isChecked();
}

void winSendString::UpdateWindow()
{
    if (!mTerm)
        return;
    // Asterisks in the terminal's title are dropped: "Port A *" gives "Send String (Port A)".
    const QString title = mTerm->windowTitle().remove(QLatin1Char('*')).trimmed();
    setWindowTitle(QStringLiteral("Send String (%1)").arg(title));
    mSend->setEnabled(mTerm->core().link().PortOpen);
}

void winSendString::ApplyPreferences()
{
    if (!mTerm)
        return;
    QFont font = viewFont(mTerm->core().settings().view.TextFont,
                          mTerm->core().settings().view.InputFontSize);
    // A size of zero or less means no size is set, and the text area keeps the one it has.
    if (mTerm->core().settings().view.InputFontSize <= 0)
        font.setPointSizeF(mText->font().pointSizeF());
    mText->setFont(font);
    // Starting from the present palette leaves the colours other than text and background alone.
    QPalette colours = mText->palette();
    colours.setColor(QPalette::Text, mTerm->core().settings().view.TextFontColor);
    colours.setColor(QPalette::Base, mTerm->core().settings().view.TextBackgroundColor);
    mText->setPalette(colours);
}

void winSendString::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ApplyPreferences();
    mText->setFocus();
}

// The format is not passed on: in Hex the result is made from the hex text itself, not from the
// bytes it stands for. That suits radioStringFormat_Action, which hands it to switchToPlain for
// decoding. Without a terminal, default Enter settings apply.
QByteArray winSendString::GetSendData() const
{
    const EnterKeySettings enter =
        mTerm ? mTerm->transmit().txSender()->settings.enter : EnterKeySettings();
    return SendStringEntry::GetSendData(mText->toPlainText(), enter, heldModifiers());
}

void winSendString::cmdSend_Action()
{
    if (!mTerm)
        return;
    const TxSendSettings &settings = mTerm->transmit().txSender()->settings;
    // Unlike GetSendData, this takes the format into account and adds the termination settings.
    // The text stays in the area, so it can be sent again.
    mTerm->transmit().Send(SendStringEntry::sendBytes(
        mText->toPlainText(), hexFormat(), settings.enter, heldModifiers(),
        settings.TerminateSendString, settings.TerminationString));
}

void winSendString::radioStringFormat_Action(int index)
{
    if (!mText)
        return;
    // Taken before the text is replaced, because setPlainText puts the caret back at the start.
    const int caret = mText->textCursor().position();
    const QByteArray data = GetSendData();
    const SendStringEntry::EditState state = index == 1
                                                 ? SendStringEntry::switchToHex(data, caret)
                                                 : SendStringEntry::switchToPlain(data, caret);
    // The radio button has already changed, so the change handler this triggers works in the new
    // format and may regroup the text. The caret is therefore limited by the length the area
    // really holds, not by that of state.text.
    mText->setPlainText(state.text);
    QTextCursor cursor = mText->textCursor();
    cursor.setPosition(qMin(state.caret, int(mText->toPlainText().size())));
    mText->setTextCursor(cursor);
    // Comes last, since setting the text has just recorded a step. Undo would otherwise bring back
    // text from before the switch in the wrong format.
    mUndo.clear();
}

bool winSendString::txtSendData_KeyDown(const QString &key)
{
    switch (SendStringEntry::keyAction(key.toUtf8(), heldModifiers(), hexFormat())) {
    case SendStringEntry::KeyAction::Send:
        // Goes through the button, so with the port closed and Send disabled the key sends
        // nothing, yet it is still consumed.
        mSend->click();
        return true;
    case SendStringEntry::KeyAction::SwitchFormat:
        // Checking the other button fires its toggle handler, which does the conversion.
        mRadio[hexFormat() ? 0 : 1]->setChecked(true);
        return true;
    case SendStringEntry::KeyAction::Swallow:
        return true;
    case SendStringEntry::KeyAction::Pass:
        break;
    }
    return false;
}

void winSendString::txtSendData_TextChange()
{
    // Setting the regrouped text below signals another change; this stops it from being recorded
    // and regrouped again.
    if (FormattingHex)
        return;
    // Records the text as typed, before regrouping. Hex needs this separate history because
    // setPlainText clears the text area's own.
    mUndo.record(mText->toPlainText());
    if (!hexFormat())
        return;
    const SendStringEntry::EditState state =
        SendStringEntry::regroupHex(mText->toPlainText(), mText->textCursor().position());
    FormattingHex = true;
    mText->setPlainText(state.text);
    QTextCursor cursor = mText->textCursor();
    cursor.setPosition(qMin(state.caret, int(state.text.size())));
    mText->setTextCursor(cursor);
    FormattingHex = false;
}

bool winSendString::_EditUndo_Action()
{
    // In Plain the text area's own history is intact, so the request is declined here.
    if (!hexFormat())
        return false;
    const std::optional<QString> previous = mUndo.undo();
    if (!previous) {
        // With nothing left to undo the request still counts as handled, which keeps it from
        // reaching the text area's undo.
        QApplication::beep();
        return true;
    }
    // This runs the change handler too, so the restored text is recorded and regrouped like typed
    // text.
    mText->setPlainText(*previous);
    // Typing goes on after the text, as it did before the change that was undone.
    mText->moveCursor(QTextCursor::End);
    return true;
}

bool winSendString::_FileCloseWindow_Action()
{
    close();
    return true;
}

bool winSendString::HandlesMenuItem(const QString &name) const
{
    return name == QLatin1String("FileCloseWindow") || name == QLatin1String("EditUndo");
}

bool winSendString::MenuItemAction(const QString &name)
{
    if (name == QLatin1String("FileCloseWindow"))
        return _FileCloseWindow_Action();
    // False for an unknown name, and also for undo in Plain, where this window does nothing
    // itself.
    return name == QLatin1String("EditUndo") && _EditUndo_Action();
}

void winSendString::EnableMenuItems(Menu &bar)
{
    bar.item(QStringLiteral("FileCloseWindow"))->setEnabled(true);
    // Undo works on the text area in both formats.
    bar.item(QStringLiteral("EditUndo"))->setEnabled(true);
}

void winSendString::closeEvent(QCloseEvent *event)
{
    // Undoes the registration made in the constructor, so the terminal does not keep an entry for
    // a closed window.
    if (mTerm)
        mTerm->transmit().sendStringWindows().removeAll(QPointer<QWidget>(this));
    QWidget::closeEvent(event);
}

bool winSendString::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mText && event->type() == QEvent::KeyPress) {
        // Undo is tested before the Ctrl check further down, which would otherwise let it pass to
        // the text area. Returning true keeps a key from the text area; keys that give no text go
        // on to it.
        auto *key = static_cast<QKeyEvent *>(event);
        // The text area's own undo would find nothing after a re-format in hex format.
        if (key->matches(QKeySequence::Undo) && hexFormat())
            return _EditUndo_Action();
        // Ctrl+key are the window's shortcuts (copy, paste, undo): not filtered here.
        if (!key->modifiers().testFlag(Qt::ControlModifier)) {
            const QString text = KeyText::fromEvent(key);
            if (!text.isEmpty() && txtSendData_KeyDown(text))
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
