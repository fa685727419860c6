#pragma once

#include <QLayout>

// One row of the status bar: a fixed group anchored to the right edge and a text that takes what
// is left on its left. When the row is narrower than the group, the group keeps its size and its
// distance to the right edge and runs out over the left edge rather than being squeezed.
// The text sits in a holder without a layout of its own, so that a new text (the connection
// clock's, every second) redraws the text alone instead of laying the whole window out again.
class StatusRowLayout : public QLayout
{
public:
    // gap: the space between the text and the group.
    StatusRowLayout(QWidget *text, QWidget *group, int gap);
    ~StatusRowLayout() override;

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QLayoutItem *> mItems; // the text's holder, then the group
    QWidget *mText;
    int mGap;
};
