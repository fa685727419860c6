#include "windows/transfer/WinFileXferProgress.h"

#include "common/Globals.h"
#include "transfer/FileTransferState.h"
#include "transfer/TransferClient.h"

#include <QBoxLayout>
#include <QCloseEvent>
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
    mBar->installEventFilter(this);
    // The form's sizes, fixed: a label of a fixed size takes new text without the window being
    // laid out again, as the packet count does several times a second.
    mDesc = label("lbDesc", QStringLiteral("Connecting..."), Qt::AlignLeft, 327);
    mProg = label("lbProg", QString(), Qt::AlignRight, 122);
    mInfo = label("lbInfo", QStringLiteral("Info"), Qt::AlignLeft, 294);
    mErrors = label("lbErrors", QString(), Qt::AlignRight, 72);

    // Description and packet count on top, the bar across, protocol, errors and Cancel below.
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(20, 14, 20, 20);
    rows->setSpacing(12);
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(mDesc);
    top->addWidget(mProg);
    rows->addLayout(top);
    rows->addWidget(mBar);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(0);
    bottom->addWidget(mInfo);
    bottom->addSpacing(3);
    bottom->addWidget(mErrors);
    bottom->addSpacing(12);
    bottom->addWidget(mCancel);
    rows->addLayout(bottom);

    // Above a terminal that is kept on top, so that it is not hidden behind it.
    if (Globals::TopMostWindowsExist())
        Globals::TopMost(this, true);
    mClient->fileTransfer().setProgressWindow(this);
}

WinFileXferProgress::~WinFileXferProgress() = default;

QLabel *WinFileXferProgress::label(const char *name, const QString &text, Qt::Alignment alignment,
                                   int width)
{
    auto *l = new QLabel(text, this);
    l->setFixedSize(width, 20);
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
    mDesc->setText(desc);
    mProg->setText(prog);
    mInfo->setText(info);
    mErrors->setText(errors);
    setBar(value, max);
}

void WinFileXferProgress::setBar(qint64 value, qint64 max)
{
    if (max < 1) {
        if (mBar->maximum() != 0)
            mBar->setRange(0, 0); // indeterminate; the value stays as it was
        return;
    }
    // The bar holds ints; a value past the maximum shows a full bar.
    const int top = int(qMin<qint64>(max, std::numeric_limits<int>::max()));
    const int at = int(std::clamp<qint64>(value, 0, top));
    if (mBar->minimum() == 0 && mBar->maximum() == top && mBar->value() == at)
        return;
    // The bar would paint itself at once on its own; so it is painted with the labels, in one go.
    mBar->setUpdatesEnabled(false);
    mBar->setRange(0, top);
    mBar->setValue(at);
    mBar->setUpdatesEnabled(true);
}

bool WinFileXferProgress::eventFilter(QObject *watched, QEvent *event)
{
    // An endless bar's own animation would repaint it many times a second for as long as a
    // transfer of unknown length runs; a step now and then shows as well that it goes on. Taken
    // (accepted) but not passed on, a step keeps the animation running without a repaint.
    if (watched == mBar && event->type() == QEvent::StyleAnimationUpdate) {
        if (mBusyStepShown.isValid() && mBusyStepShown.elapsed() < ReadingRateMs) {
            event->accept();
            return true;
        }
        mBusyStepShown.start();
    }
    return QDialog::eventFilter(watched, event);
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
