#pragma once

#include "transmit/KeyModifiers.h"
#include "transmit/SendStringUndo.h"

#include <QDialog>
#include <QPointer>

class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class FindClient;

// The find dialog of the hex view: the text to find as characters (Plain) or as hex digits
// (Hex), which it keeps grouped in pairs and converts when the format changes.
class WinFindHex : public QDialog
{
    Q_OBJECT

public:
    // The owner is a terminal window (a FindClient with a hex view).
    explicit WinFindHex(QWidget *owner);

    QPushButton *btnCancel() const { return mCancel; }
    QPushButton *btnFind() const { return mFindButton; }
    QRadioButton *radioStringFormat(int index) const;
    QPlainTextEdit *txtFind() const { return mText; }

    void btnFind_Action();
    void btnCancel_Action();
    // Returns true when the key is swallowed.
    bool txtFind_KeyDown(const QString &key);
    void txtFind_TextChange();
    void radioStringFormat_Action(int index);

    QPointer<QWidget> mWin;
    bool FormattingHex = false;
    const QStringList &UndoHistory() const { return mUndo.entries(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void Event_Open();
    bool hexFormat() const;
    FindClient *findClient() const;
    void setEntry(const QString &text, int caret);

    QPushButton *mCancel = nullptr;
    QPushButton *mFindButton = nullptr;
    QRadioButton *mRadio[2] = {nullptr, nullptr};
    QPlainTextEdit *mText = nullptr;
    SendStringUndo mUndo;
    KeyModifiers mHeld; // of the key being handled
    bool mOpened = false;
};
