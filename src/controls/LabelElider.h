#pragma once

#include <QFont>
#include <QObject>
#include <QString>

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
    // The text's width in the label's font. A clock's new text each second differs from the
    // last one measured only in digits; where the font's digits are all of one width, that
    // width stands without shaping the text again.
    int textWidth(const QLabel *label, const QString &text);

    QFont mFont;
    bool mEvenDigits = false;
    QString mMeasured;
    int mMeasuredWidth = -1;
};
