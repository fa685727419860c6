/*
 * Gives small dialogs a common base: a sheet attached to its owner's window, with helpers for
 * titles, labels, buttons, warnings and a fixed size. The owner is either passed in or made here
 * as an adapter around a terminal, which the dialog then owns; both public constructors lead to
 * the private one.
 */
#include "options/ValueDialog.h"

#include "common/Globals.h"
#include "options/TerminalDialogOwner.h"
#include "platform/MessageDialog.h"
#include "stores/AppState.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace {

QWidget *windowOf(const DialogOwner *owner)
{
    return owner ? owner->ownerWindow() : nullptr;
}

} // namespace

// The base class is set up before the members, so it can still read adapter; after the move only
// mAdapter holds it. mAdapter must therefore be declared before mWin.
ValueDialog::ValueDialog(std::unique_ptr<DialogOwner> adapter, DialogOwner *owner,
                         const QString &title)
    : QDialog(windowOf(owner ? owner : adapter.get()),
              Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , mAdapter(std::move(adapter))
    , mWin(owner ? owner : mAdapter.get())
    , mFormTitle(title)
{
    // The dialog deletes itself once closed, so create it with new and do not use it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(title);
    setSizeGripEnabled(false);
}

ValueDialog::ValueDialog(DialogOwner *owner, const QString &title)
    : ValueDialog(nullptr, owner, title)
{}

ValueDialog::ValueDialog(TerminalOptionsHost *terminal, const QString &title)
    : ValueDialog(std::make_unique<TerminalDialogOwner>(terminal), nullptr, title)
{}

ValueDialog::~ValueDialog() = default;

void ValueDialog::appendTerminalTitle()
{
    if (mWin && mWin->ownerKind() == DialogOwner::Kind::Terminal)
        appendOwnerTerminalTitle();
}

// Starts from mFormTitle, so a repeated call replaces the terminal's name instead of adding
// another.
void ValueDialog::appendOwnerTerminalTitle()
{
    const QString terminal = mWin ? mWin->terminalTitle() : QString();
    setWindowTitle(QStringLiteral("%1 (%2)").arg(mFormTitle, terminal));
}

// Call it once the contents are in place. A design of 300 by 100 with a hint of 320 by 90 gives
// 320 by 100.
void ValueDialog::fixSize(const QSize &design)
{
    if (layout())
        layout()->activate();
    setFixedSize(design.expandedTo(minimumSizeHint()));
}

QLabel *ValueDialog::makeLabel(const QString &name, const QString &text, bool small)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(name);
    if (small) {
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * 11 / 13);
        label->setFont(font);
    }
    return label;
}

QPushButton *ValueDialog::addButton(const QString &name, const QString &caption, bool isDefault)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(name);
    // Otherwise a focused button would take over Enter from the default one.
    button->setAutoDefault(false);
    button->setDefault(isDefault);
    button->setMinimumSize(80, 20);
    return button;
}

void ValueDialog::warn(const QString &message, const QString &explanation)
{
    Platform::DialogRequest request;
    request.title = QStringLiteral("Brenvale - Warning");
    request.message = message;
    request.explanation = explanation;
    request.buttons = {QStringLiteral("OK")};
    request.defaultButton = 0;
    request.escapeButton = 0;
    request.icon = Platform::DialogIcon::Caution;
    request.parent = this;
    Platform::showDialog(request);
}

void ValueDialog::openAboveKeptOnTop()
{
    AppState::AdjustControlHeights(this);
    if (Globals::TopMostWindowsExist())
        Globals::TopMost(this, true);
}
