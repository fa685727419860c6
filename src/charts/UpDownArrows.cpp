/*
 * Builds a 13 by 23 pixel stepper whose two buttons split the height and pass their clicks on as
 * the widget's own Up and Down signals.
 */
#include "UpDownArrows.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *arrow(Qt::ArrowType type, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(type);
    button->setFocusPolicy(Qt::NoFocus);
    // A held button keeps emitting clicked, so one long press gives a run of steps.
    button->setAutoRepeat(true);
    // Lets the buttons fill the fixed box, which a tool button's default policy would not.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return button;
}

} // namespace

UpDownArrows::UpDownArrows(QWidget *parent)
    : QWidget(parent)
    , mUp(arrow(Qt::UpArrow, QStringLiteral("up"), this))
    , mDown(arrow(Qt::DownArrow, QStringLiteral("down"), this))
{
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(13, 23);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(mUp);
    column->addWidget(mDown);
    connect(mUp, &QToolButton::clicked, this, &UpDownArrows::Up);
    connect(mDown, &QToolButton::clicked, this, &UpDownArrows::Down);
}
