#include "WinSendProgress.h"

#include "common/Globals.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

WinSendProgress::WinSendProgress(QWidget *terminal, const QString &terminalTitle, Hooks hooks)
    : QDialog(terminal, Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , mHooks(std::move(hooks))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Send Progress... (%1)")
                       .arg(QString(terminalTitle).remove(QLatin1Char('*')).trimmed()));
    setFixedSize(501, 86);
    // Above a terminal that is kept on top, so that it is not hidden behind it.
    if (Globals::TopMostWindowsExist())
        Globals::TopMost(this, true);

    mLabel = new QLabel(QStringLiteral("Sending"), this);
    mLabel->setObjectName(QStringLiteral("StaticText1"));
    mBar = new QProgressBar(this);
    mBar->setObjectName(QStringLiteral("ProgressBar1"));
    mBar->setRange(0, 0);
    mBar->setValue(0);
    mBar->setTextVisible(false);
    mCancel = new QPushButton(QStringLiteral("Cancel"), this);
    mCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(mCancel, &QPushButton::clicked, this, &WinSendProgress::btnCancel_Action);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(20, 14, 20, 20);
    grid->addWidget(mLabel, 0, 0);
    grid->addWidget(mBar, 1, 0);
    grid->addWidget(mCancel, 1, 1);

    mCancelTimer = new QTimer(this);
    mCancelTimer->setObjectName(QStringLiteral("CancelTimer"));
    mCancelTimer->setSingleShot(true);
    mCancelTimer->setInterval(1000);
    connect(mCancelTimer, &QTimer::timeout, this, &WinSendProgress::CancelTimer_Action);
    mUpdateTimer = new QTimer(this);
    mUpdateTimer->setObjectName(QStringLiteral("UpdateTimer"));
    mUpdateTimer->setInterval(100);
    connect(mUpdateTimer, &QTimer::timeout, this, &WinSendProgress::UpdateTimer_Action);
    mUpdateTimer->start();
}

void WinSendProgress::UpdateTimer_Action()
{
    // The bar holds ints; the thread writes thousandths, so nothing is lost.
    if (mBar->maximum() != ProgMax)
        mBar->setMaximum(int(ProgMax));
    if (mBar->value() != ProgVal)
        mBar->setValue(int(ProgVal));
    if (mLabel->text() != ProgText)
        mLabel->setText(ProgText);
    if (Done)
        close();
}

void WinSendProgress::btnCancel_Action()
{
    if (mHooks.cancel)
        mHooks.cancel();
    mCancelTimer->start();
}

void WinSendProgress::CancelTimer_Action()
{
    if (mHooks.stillRunning && mHooks.stillRunning() && mHooks.resetConnection)
        mHooks.resetConnection();
}

void WinSendProgress::closeEvent(QCloseEvent *event)
{
    mCancelTimer->stop();
    mUpdateTimer->stop();
    // Not QDialog's: it would route the close through reject(), which here means Cancel.
    event->accept();
}

void WinSendProgress::reject()
{
    // Escape presses Cancel; the window closes only when the thread reports Done.
    btnCancel_Action();
}
