#include "terminal/ViewFont.h"

#include "app/Globals.h"

#include <QFontDatabase>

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
