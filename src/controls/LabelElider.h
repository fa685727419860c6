#pragma once

#include <QObject>

class QLabel;

// Paints a one-line label whose text is wider than the label with the end cut off and an
// ellipsis in its place; the label keeps its whole text, as its text() and tooltip say.
class LabelElider : public QObject
{
    Q_OBJECT

public:
    // The elider lives as long as the label.
    static void attach(QLabel *label);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit LabelElider(QLabel *label);
};
