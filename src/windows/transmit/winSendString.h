#pragma once

#include "transmit/SendStringUndo.h"

#include "menus/MenuClient.h"

#include <QPointer>
#include <QWidget>

class QPushButton;
class QRadioButton;
class QTextEdit;
class QTimer;
// Goes when the terminal core owns the send path, the port state and the transmit settings.
class winTerm;

// A small window that sends a typed string, plain or as hex byte values, through its terminal.
// It stays open and keeps its text, so the same string can be sent again. Of the menu bar it
// answers Close Window and Undo.
class winSendString : public QWidget, public MenuClient
{
    Q_OBJECT

public:
    explicit winSendString(winTerm *term);

    winTerm *mWinTerm() const { return mTerm; }
    bool FormattingHex = false;
    const QStringList &UndoHistory() const { return mUndo.entries(); }

    QTimer *ConnectionTimer() const { return mTimer; }
    QTextEdit *txtSendData() const { return mText; }
    QPushButton *cmdSend() const { return mSend; }
    QRadioButton *radioStringFormat(int index) const;
    bool hexFormat() const;

    void UpdateWindow();
    void ApplyPreferences();
    QByteArray GetSendData() const;

    void cmdSend_Action();
    void radioStringFormat_Action(int index);
    bool txtSendData_KeyDown(const QString &key);
    void txtSendData_TextChange();
    // Hex format: steps back through the window's own history (the text area's own history is
    // lost to the re-formatting); plain format: false, the text area's own undo applies.
    bool _EditUndo_Action();
    bool _FileCloseWindow_Action();

    bool HandlesMenuItem(const QString &name) const override;
    bool MenuItemAction(const QString &name) override;
    void EnableMenuItems(Menu &bar) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();

    QPointer<winTerm> mTerm;
    SendStringUndo mUndo;
    QTimer *mTimer = nullptr;
    QTextEdit *mText = nullptr;
    QPushButton *mSend = nullptr;
    QRadioButton *mRadio[2] = {nullptr, nullptr};
};
