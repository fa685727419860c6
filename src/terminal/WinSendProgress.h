#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The sheet shown while a large send runs. The transmit thread writes only the four plain fields;
// the window's own timer copies them into the controls and closes the window once Done is set.
class WinSendProgress : public QDialog
{
    Q_OBJECT

public:
    // terminalTitle is the owner's title; cancel asks the thread to stop; stillRunning and
    // resetConnection serve the check one second after Cancel.
    struct Hooks
    {
        std::function<void()> cancel;
        std::function<bool()> stillRunning;
        std::function<void()> resetConnection;
    };

    WinSendProgress(QWidget *terminal, const QString &terminalTitle, Hooks hooks);

    qint64 ProgMax = 0;
    qint64 ProgVal = 0;
    QString ProgText = QStringLiteral("Sending...");
    bool Done = false;

    void UpdateTimer_Action();
    void btnCancel_Action();
    void CancelTimer_Action();

    QProgressBar *ProgressBar1() const { return mBar; }
    QLabel *StaticText1() const { return mLabel; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    Hooks mHooks;
    QLabel *mLabel = nullptr;
    QProgressBar *mBar = nullptr;
    QPushButton *mCancel = nullptr;
    QTimer *mCancelTimer = nullptr;
    QTimer *mUpdateTimer = nullptr;
};
