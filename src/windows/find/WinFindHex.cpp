/*
 * Takes a search text either as characters or as hex digits, keeps a hex entry grouped while it is
 * edited, and passes text and format to the owner's find state. Key presses reach the event filter
 * before the text box; it serves undo from the dialog's own history and lets SendStringEntry
 * decide what other keys do. Each edit is recorded and, in hex, regrouped, while a format change
 * converts the whole entry. Rewrites made by regrouping and converting run under a flag that stops
 * them from being handled as edits.
 */
#include "windows/find/WinFindHex.h"

#include "capture/FindClient.h"
#include "capture/FindState.h"
#include "common/Globals.h"
#include "controls/KeyText.h"
#include "transmit/SendStringEntry.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

WinFindHex::WinFindHex(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , mWin(owner)
{
    setObjectName(QStringLiteral("WinFindHex"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Find..."));
    buildForm();
    if (FindClient *client = findClient()) {
        if (const std::optional<QString> title = client->findTitle())
            setWindowTitle(QStringLiteral("Find... (") + *title + QLatin1Char(')'));
    }
}

void WinFindHex::buildForm()
{
    mCancel = new QPushButton(QStringLiteral("Cancel"), this);
    mCancel->setObjectName(QStringLiteral("btnCancel"));
    mCancel->setAutoDefault(false);
    mFindButton = new QPushButton(QStringLiteral("Find"), this);
    mFindButton->setObjectName(QStringLiteral("btnFind"));
    mFindButton->setDefault(true);
    mRadio[0] = new QRadioButton(QStringLiteral("Plain"), this);
    mRadio[1] = new QRadioButton(QStringLiteral("Hex"), this);
    // Checked before the signals are connected, so no conversion runs on the empty entry.
    mRadio[0]->setChecked(true);
    mText = new QPlainTextEdit(this);
    mText->setObjectName(QStringLiteral("txtFind"));
    mText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mText->setTabChangesFocus(false);
    // The built-in undo history would be lost with each setPlainText(), so mUndo keeps the history
    // instead.
    mText->setUndoRedoEnabled(false);
    mText->installEventFilter(this);
    for (int i = 0; i < 2; ++i) {
        mRadio[i]->setObjectName(QStringLiteral("radioStringFormat(%1)").arg(i));
        connect(mRadio[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // Switching makes both radio buttons emit toggled(); only the one turned on acts, so
            // the text is converted once.
            if (on)
                radioStringFormat_Action(i);
        });
    }
    connect(mText, &QPlainTextEdit::textChanged, this, &WinFindHex::txtFind_TextChange);
    connect(mCancel, &QPushButton::clicked, this, &WinFindHex::btnCancel_Action);
    connect(mFindButton, &QPushButton::clicked, this, &WinFindHex::btnFind_Action);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->addWidget(mRadio[0], 0, 0);
    grid->addWidget(mRadio[1], 0, 1);
    grid->setColumnStretch(2, 1);
    grid->addWidget(mCancel, 0, 3);
    grid->addWidget(mFindButton, 0, 4);
    grid->addWidget(mText, 1, 0, 1, 5);
    mCancel->setFixedWidth(80);
    mFindButton->setFixedWidth(80);
    setTabOrder(mCancel, mFindButton);
    setTabOrder(mFindButton, mRadio[0]);
    setTabOrder(mRadio[0], mRadio[1]);
    setTabOrder(mRadio[1], mText);
    setFixedSize(501, qMax(152, sizeHint().height()));
}

QRadioButton *WinFindHex::radioStringFormat(int index) const
{
    return index == 0 || index == 1 ? mRadio[index] : nullptr;
}

// Null when the owner has been destroyed or is no FindClient, so callers must check.
FindClient *WinFindHex::findClient() const
{
    return dynamic_cast<FindClient *>(mWin.data());
}

bool WinFindHex::hexFormat() const
{
    return mRadio[1]->isChecked();
}

void WinFindHex::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!mOpened) {
        mOpened = true;
        Event_Open();
    }
}

void WinFindHex::Event_Open()
{
    if (FindClient *client = findClient()) {
        // The format comes before the text: the stored string is already in that format, and
        // checking Hex afterwards would convert its digits as if they were characters.
        mRadio[client->findState().SearchFormat() == 1 ? 1 : 0]->setChecked(true);
        mText->setPlainText(client->findState().SearchString());
    }
    mText->selectAll();
    mText->setFocus();
    if (Globals::TopMostWindowsExist())
        Globals::TopMost(this, true);
}

void WinFindHex::btnFind_Action()
{
    if (FindClient *client = findClient()) {
        // Text and format must both be set before DoFind(), which is given neither.
        client->findState().start(mText->toPlainText());
        client->findState().setSearchFormat(hexFormat() ? 1 : 0);
        client->DoFind();
    }
    close();
}

void WinFindHex::btnCancel_Action()
{
    close();
}

bool WinFindHex::txtFind_KeyDown(const QString &key)
{
    switch (SendStringEntry::keyAction(key.toUtf8(), mHeld, hexFormat())) {
    case SendStringEntry::KeyAction::Send:
        // The click closes the dialog, but WA_DeleteOnClose only schedules the deletion, so the
        // event filter can still finish with this object.
        mFindButton->click();
        return true;
    case SendStringEntry::KeyAction::SwitchFormat:
        mRadio[hexFormat() ? 0 : 1]->setChecked(true);
        return true;
    case SendStringEntry::KeyAction::Swallow:
        return true;
    case SendStringEntry::KeyAction::Pass:
        break;
    }
    return false;
}

void WinFindHex::setEntry(const QString &text, int caret)
{
    FormattingHex = true;
    mText->setPlainText(text);
    QTextCursor cursor = mText->textCursor();
    // setPlainText() puts the caret at the start, so it is placed again here, kept within the
    // text: caret 9 in "41 42" becomes 5.
    cursor.setPosition(qBound(0, caret, int(text.size())));
    mText->setTextCursor(cursor);
    FormattingHex = false;
}

void WinFindHex::txtFind_TextChange()
{
    if (FormattingHex)
        return;
    // Recorded as entered, before any regrouping, and in both formats.
    mUndo.record(mText->toPlainText());
    if (!hexFormat())
        return;
    SendStringEntry::EditState state =
        SendStringEntry::regroupHex(mText->toPlainText(), mText->textCursor().position());
    // Rewriting the entry regroups it once more, which trims a blank left at the end.
    const SendStringEntry::EditState again = SendStringEntry::regroupHex(state.text, state.caret);
    if (again.text != state.text)
        state = again;
    // Rewriting only on a difference leaves the caret and selection alone when the entry is
    // already grouped.
    if (state.text != mText->toPlainText() || state.caret != mText->textCursor().position())
        setEntry(state.text, state.caret);
}

void WinFindHex::radioStringFormat_Action(int index)
{
    const int caret = mText->textCursor().position();
    const QByteArray data = mText->toPlainText().toUtf8();
    const SendStringEntry::EditState state = index == 1
                                                 ? SendStringEntry::switchToHex(data, caret)
                                                 : SendStringEntry::switchToPlain(data, caret);
    setEntry(state.text, state.caret);
    // Older entries are in the other format and would be wrong to bring back.
    mUndo.clear();
}

bool WinFindHex::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mText && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Undo)) {
            if (const std::optional<QString> previous = mUndo.undo())
                mText->setPlainText(*previous);
            else
                QApplication::beep();
            return true;
        }
        const QString text = KeyText::fromEvent(key);
        // Escape is the Cancel button's in either format.
        if (text == QString(KeyText::Escape))
            return QDialog::eventFilter(watched, event);
        // txtFind_KeyDown() gets only the key's text, so the modifiers travel in mHeld, which is
        // cleared again afterwards so that a later call does not see them.
        mHeld = KeyModifiers::fromQt(key->modifiers());
        const bool swallowed = !text.isEmpty() && txtFind_KeyDown(text);
        mHeld = KeyModifiers();
        if (swallowed)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
