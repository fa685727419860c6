/*
 * Steps in front of a label's painting and draws a shortened text only when the whole one is too
 * wide. Each paint event takes the text's width from textWidth, which keeps the last measurement,
 * and then either lets the label paint itself or paints in its place.
 */
#include "controls/LabelElider.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

LabelElider::LabelElider(QLabel *label)
    : QObject(label)
{}

void LabelElider::attach(QLabel *label)
{
    // The label is the elider's parent, so Qt deletes the elider along with it.
    label->installEventFilter(new LabelElider(label));
}

int LabelElider::textWidth(const QLabel *label, const QString &text)
{
    const QFontMetrics metrics = label->fontMetrics();
    if (label->font() != mFont) {
        mFont = label->font();
        mMeasured.clear();
        const int zero = metrics.horizontalAdvance(QLatin1Char('0'));
        mEvenDigits = true;
        for (char digit = '1'; digit <= '9'; ++digit)
            mEvenDigits = mEvenDigits && metrics.horizontalAdvance(QLatin1Char(digit)) == zero;
    }
    const auto digitsOnly = [](const QString &a, const QString &b) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (a.at(i) != b.at(i) && !(a.at(i).isDigit() && b.at(i).isDigit()))
                return false;
        }
        return true;
    };
    // After "12:58:59" was measured, "12:59:00" takes over its width if the digits are even.
    // mMeasured keeps the older text, which tells eventFilter that the width is borrowed.
    if (mMeasuredWidth >= 0 && (text == mMeasured || (mEvenDigits && digitsOnly(text, mMeasured))))
        return mMeasuredWidth;
    mMeasured = text;
    mMeasuredWidth = metrics.horizontalAdvance(text);
    return mMeasuredWidth;
}

bool LabelElider::eventFilter(QObject *watched, QEvent *event)
{
    auto *label = qobject_cast<QLabel *>(watched);
    if (!label || event->type() != QEvent::Paint)
        return false;
    const QRect area = label->contentsRect();
    const QFontMetrics metrics = label->fontMetrics();
    const QString text = label->text();
    // A width borrowed from a text of other digits must fit with room to spare.
    const int width = textWidth(label, text);
    // In an area 100 wide, a borrowed 97 with an average character of 6 makes 103, so the text is
    // measured exactly below before anything is cut.
    const int spare = text == mMeasured ? 0 : metrics.averageCharWidth();
    if (width + spare <= area.width())
        return false; // it fits: the label paints itself
    if (text != mMeasured && metrics.horizontalAdvance(text) <= area.width())
        return false;
    QPainter painter(label);
    painter.setFont(label->font());
    painter.setPen(label->palette().color(label->foregroundRole()));
    painter.drawText(area, int(label->alignment()),
                     metrics.elidedText(text, Qt::ElideRight, area.width()));
    // Returning true keeps the event from the label, which would otherwise paint its full text as
    // well.
    return true;
}
