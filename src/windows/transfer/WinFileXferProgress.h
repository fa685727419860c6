#pragma once

#include "transfer/TransferStatusText.h"
#include "windows/transfer/XferProgressPace.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

class LED;
class QLabel;
class QProgressBar;
class QPushButton;
class TransferClient;

// The small window over a terminal window while one of its transfers runs. The window's status
// handler pushes every change in (through Update at once, or held and shown at a rate people can
// read) and closes it at the end; Cancel only raises the transfer's cancel flag.
class WinFileXferProgress : public QDialog
{
    Q_OBJECT

public:
    // The window is a TransferClient.
    explicit WinFileXferProgress(QWidget *term);
    ~WinFileXferProgress() override;

    void Update(const QString &desc, const QString &prog, const QString &info,
                const QString &errors, qint64 value, qint64 max);
    // A running transfer's newest snapshot ("Status" -2; nullptr: none in this batch) and the
    // lamps its batch left. Shown at most every ReadingRateMs, the newest when that time is up;
    // in between this only keeps them.
    void hold(const QVariantMap *snapshot, const TransferStatusText::Lamps &lamps);
    // The terminal window's lamps, which the held lamp states go to.
    void setLamps(LED *tx, LED *rx);
    void btnCancel_Action();

    // A handful of changes a second: more is more than anyone reads, and each costs a repaint.
    static constexpr int ReadingRateMs = 200;

    QPushButton *btnCancel() const { return mCancel; }
    QProgressBar *progXfer() const { return mBar; }
    QLabel *lbDesc() const { return mDesc; }
    QLabel *lbProg() const { return mProg; }
    QLabel *lbInfo() const { return mInfo; }
    QLabel *lbErrors() const { return mErrors; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *label(const char *name, const QString &text, Qt::Alignment alignment, int width);
    void setBar(qint64 value, qint64 max);
    void Event_Close();
    void showHeld();

    TransferClient *mClient;
    QPushButton *mCancel = nullptr;
    QProgressBar *mBar = nullptr;
    QLabel *mDesc = nullptr;
    QLabel *mProg = nullptr;
    QLabel *mInfo = nullptr;
    QLabel *mErrors = nullptr;
    QVariantMap mHeld;
    bool mHolding = false;
    TransferStatusText::Lamps mHeldLamps;
    QPointer<LED> mLampTX;
    QPointer<LED> mLampRX;
    XferProgressPace mPace{ReadingRateMs};
    QElapsedTimer mClock;
    QTimer mShowLater;
    QElapsedTimer mBusyStepShown;
};
