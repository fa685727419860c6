#pragma once

#include <QWidget>

// The small arrow that marks a button with a pop-up menu. Direction code 0 points down,
// 3 points right; the other codes point up (1) and left (2).
class PopupArrow : public QWidget
{
    Q_OBJECT

public:
    explicit PopupArrow(QWidget *parent = nullptr);

    qint64 direction() const { return mDirection; }
    void setDirection(qint64 code);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 mDirection = 0;
};
