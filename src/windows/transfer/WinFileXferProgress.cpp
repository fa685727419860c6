#include "windows/transfer/WinFileXferProgress.h"

#include "common/Globals.h"
#include "transfer/FileTransferState.h"
#include "transfer/TransferClient.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <limits>

WinFileXferProgress::WinFileXferProgress(QWidget *term)
    : QDialog(term, Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , mClient(dynamic_cast<TransferClient *>(term))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("WinFileXferProgress"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("File Transfer Progress... (%1)")
                       .arg(term->windowTitle().remove(QLatin1Char('*')).trimmed()));
    setFixedSize(501, 118);

    mCancel = new QPushButton(QStringLiteral("Cancel"), this);
    mCancel->setObjectName(QStringLiteral("btnCancel"));
    mCancel->setAutoDefault(false);
    mCancel->setFixedSize(80, 20);
    connect(mCancel, &QPushButton::clicked, this, &WinFileXferProgress::btnCancel_Action);
    mBar = new QProgressBar(this);
    mBar->setObjectName(QStringLiteral("progXfer"));
    mBar->setRange(0, 0);
    mBar->setValue(0);
    mBar->setTextVisible(false);
    mBar->setFixedHeight(20);
    mDesc = label("lbDesc", QStringLiteral("Connecting..."), Qt::AlignLeft);
    mProg = label("lbProg", QString(), Qt::AlignRight);
    mInfo = label("lbInfo", QStringLiteral("Info"), Qt::AlignLeft);
    mErrors = label("lbErrors", QString(), Qt::AlignRight);

    // Description and packet count on top, the bar across, protocol, errors and Cancel below.
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(20, 14, 20, 20);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    grid->addWidget(mDesc, 0, 0, 1, 2);
    grid->addWidget(mProg, 0, 2, 1, 2);
    grid->addWidget(mBar, 1, 0, 1, 4);
    grid->addWidget(mInfo, 2, 0);
    grid->addWidget(mErrors, 2, 1, 1, 2);
    grid->addWidget(mCancel, 2, 3);
    grid->setColumnStretch(0, 294);
    grid->setColumnStretch(1, 30);
    grid->setColumnStretch(2, 42);

    mShowLater.setSingleShot(true);
    connect(&mShowLater, &QTimer::timeout, this, &WinFileXferProgress::showPending);

    // Above a terminal that is kept on top, so that it is not hidden behind it.
    if (Globals::TopMostWindowsExist())
        Globals::TopMost(this, true);
    mClient->fileTransfer().setProgressWindow(this);
}

WinFileXferProgress::~WinFileXferProgress() = default;

QLabel *WinFileXferProgress::label(const char *name, const QString &text, Qt::Alignment alignment)
{
    auto *l = new QLabel(text, this);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(alignment | Qt::AlignVCenter);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    QFont font = l->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    l->setFont(font);
    return l;
}

void WinFileXferProgress::Update(const QString &desc, const QString &prog, const QString &info,
                                 const QString &errors, qint64 value, qint64 max)
{
    mShowLater.stop(); // what is shown now is newer than anything held back
    mDesc->setText(desc);
    mProg->setText(prog);
    mInfo->setText(info);
    mErrors->setText(errors);
    if (max < 1) {
        mBar->setRange(0, 0); // indeterminate; the value stays as it was
        return;
    }
    // The bar holds ints; a value past the maximum shows a full bar.
    const int top = int(qMin<qint64>(max, std::numeric_limits<int>::max()));
    mBar->setRange(0, top);
    mBar->setValue(int(std::clamp<qint64>(value, 0, top)));
}

void WinFileXferProgress::UpdateAtReadingRate(const TransferStatusText::Progress &progress)
{
    mPending = progress;
    if (!mShown.isValid() || mShown.elapsed() >= ReadingRateMs)
        showPending();
    else if (!mShowLater.isActive())
        mShowLater.start(int(ReadingRateMs - mShown.elapsed()));
}

void WinFileXferProgress::showPending()
{
    mShowLater.stop();
    mShown.start();
    const TransferStatusText::Progress &p = mPending;
    Update(p.description, p.packets, p.protocol, p.errors, p.value, p.maximum);
}

bool WinFileXferProgress::lampsDue()
{
    if (mLampsShown.isValid() && mLampsShown.elapsed() < ReadingRateMs)
        return false;
    mLampsShown.start();
    return true;
}

void WinFileXferProgress::btnCancel_Action()
{
    mClient->fileTransfer().cancel();
}

void WinFileXferProgress::reject()
{
    // Escape presses Cancel; the window closes only when the transfer has ended.
    btnCancel_Action();
}

void WinFileXferProgress::closeEvent(QCloseEvent *event)
{
    // Not QDialog's: it would route the close through reject(), which here means Cancel.
    Event_Close();
    event->accept();
}

void WinFileXferProgress::Event_Close()
{
    mClient->fileTransfer().forgetProgressWindow(this);
}
