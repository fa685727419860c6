#include "StatusRowLayout.h"

#include <QWidget>

StatusRowLayout::StatusRowLayout(QWidget *text, QWidget *group, int gap)
    : mText(text)
    , mGap(gap)
{
    setContentsMargins(0, 0, 0, 0);
    auto *holder = new QWidget(text->parentWidget());
    holder->setSizePolicy(text->sizePolicy());
    holder->setMinimumSize(text->minimumSize());
    holder->setMaximumSize(text->maximumSize());
    text->setParent(holder);
    addWidget(holder);
    addWidget(group);
}

StatusRowLayout::~StatusRowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void StatusRowLayout::addItem(QLayoutItem *item)
{
    mItems.append(item);
}

QLayoutItem *StatusRowLayout::itemAt(int index) const
{
    return mItems.value(index);
}

QLayoutItem *StatusRowLayout::takeAt(int index)
{
    return index >= 0 && index < mItems.size() ? mItems.takeAt(index) : nullptr;
}

int StatusRowLayout::count() const
{
    return int(mItems.size());
}

QSize StatusRowLayout::sizeHint() const
{
    QSize hint(0, 0);
    for (QLayoutItem *item : mItems)
        hint = QSize(hint.width() + item->sizeHint().width(),
                     qMax(hint.height(), item->sizeHint().height()));
    return hint + QSize(mGap, 0);
}

QSize StatusRowLayout::minimumSize() const
{
    // The row may become narrower than its group: the group then runs out over the left edge.
    QSize least(0, 0);
    for (QLayoutItem *item : mItems)
        least.setHeight(qMax(least.height(), item->minimumSize().height()));
    return least;
}

void StatusRowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    if (mItems.size() < 2)
        return;
    const QSize group = mItems.at(1)->sizeHint();
    const int groupLeft = rect.right() + 1 - group.width();
    // Placed directly: a layout item would keep the group inside the row.
    const QRect groupRect(groupLeft, rect.top(), group.width(), rect.height());
    if (QWidget *widget = mItems.at(1)->widget())
        widget->setGeometry(groupRect);
    else
        mItems.at(1)->setGeometry(groupRect);
    const int textWidth = qMax(0, groupLeft - mGap - rect.left());
    mItems.at(0)->setGeometry(QRect(rect.left(), rect.top(), textWidth, rect.height()));
    // A fixed size: a new text then asks nobody to lay anything out again.
    mText->setFixedSize(mItems.at(0)->geometry().size());
    mText->move(0, 0);
}
