#pragma once

#include "transfer/TransferStatusText.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

class QLabel;
class QProgressBar;
class QPushButton;
class TransferClient;

// The small window over a terminal window while one of its transfers runs. The window's status
// handler pushes every change in through Update and closes it at the end; Cancel only raises the
// transfer's cancel flag.
class WinFileXferProgress : public QDialog
{
    Q_OBJECT

public:
    // The window is a TransferClient.
    explicit WinFileXferProgress(QWidget *term);
    ~WinFileXferProgress() override;

    void Update(const QString &desc, const QString &prog, const QString &info,
                const QString &errors, qint64 value, qint64 max);
    // Update with a running transfer's texts, at most every ReadingRateMs: the newest texts
    // are shown when that time is up, none is dropped for good.
    void UpdateAtReadingRate(const TransferStatusText::Progress &progress);
    // True at most every ReadingRateMs: when the window's lamps may change again.
    bool lampsDue();
    void btnCancel_Action();

    static constexpr int ReadingRateMs = 100;

    QPushButton *btnCancel() const { return mCancel; }
    QProgressBar *progXfer() const { return mBar; }
    QLabel *lbDesc() const { return mDesc; }
    QLabel *lbProg() const { return mProg; }
    QLabel *lbInfo() const { return mInfo; }
    QLabel *lbErrors() const { return mErrors; }

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *label(const char *name, const QString &text, Qt::Alignment alignment);
    void Event_Close();
    void showPending();

    TransferClient *mClient;
    QPushButton *mCancel = nullptr;
    QProgressBar *mBar = nullptr;
    QLabel *mDesc = nullptr;
    QLabel *mProg = nullptr;
    QLabel *mInfo = nullptr;
    QLabel *mErrors = nullptr;
    TransferStatusText::Progress mPending;
    QElapsedTimer mShown;
    QElapsedTimer mLampsShown;
    QTimer mShowLater;
};
