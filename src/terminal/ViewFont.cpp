#include "terminal/ViewFont.h"

#include "common/Globals.h"

#include <QFontDatabase>
#include <QFontInfo>

QFont viewFont(const QString &family, qreal pointSize)
{
    QFont font = !family.isEmpty() && Globals::FontAvailable(family)
                     ? QFont(family)
                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    return font;
}

int viewFontSize(const QString &family, int pointSize)
{
    if (pointSize > 0)
        return pointSize;
    // A font sized in pixels has no point size of its own: ask what it comes to.
    const QFont font = viewFont(family, 0);
    const int size = font.pointSize() > 0 ? font.pointSize() : QFontInfo(font).pointSize();
    return size > 0 ? size : 12;
}

QString fixedFontFamily()
{
    return QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
}
