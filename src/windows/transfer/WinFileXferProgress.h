#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;
class TransferClient;

// The small window over a terminal window while one of its transfers runs. The window's status
// handler pushes each report in as it comes (the transfer sends them at a rate people can read)
// and closes it at the end; Cancel only raises the transfer's cancel flag.
class WinFileXferProgress : public QDialog
{
    Q_OBJECT

public:
    // The window is a TransferClient.
    explicit WinFileXferProgress(QWidget *term);
    ~WinFileXferProgress() override;

    void Update(const QString &desc, const QString &prog, const QString &info,
                const QString &errors, qint64 value, qint64 max);
    void btnCancel_Action();

    // An endless bar moves a step at most this often: more is more than anyone reads, and each
    // step costs a repaint.
    static constexpr int ReadingRateMs = 500;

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

    TransferClient *mClient;
    QPushButton *mCancel = nullptr;
    QProgressBar *mBar = nullptr;
    QLabel *mDesc = nullptr;
    QLabel *mProg = nullptr;
    QLabel *mInfo = nullptr;
    QLabel *mErrors = nullptr;
    QElapsedTimer mBusyStepShown;
};
