#pragma once

#include <QWidget>

class QToolButton;

// A stepper of two small arrow buttons, one above the other. It never takes the keyboard focus.
class UpDownArrows : public QWidget
{
    Q_OBJECT

public:
    explicit UpDownArrows(QWidget *parent = nullptr);

    QToolButton *upButton() const { return mUp; }
    QToolButton *downButton() const { return mDown; }

signals:
    void Up();
    void Down();

private:
    QToolButton *mUp;
    QToolButton *mDown;
};
