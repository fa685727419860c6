/*
 * Expands the picture list twice, once into accessor functions that each own a slot and once into
 * a table of names and function pointers. names() and byName() walk that table, so both follow the
 * list. applicationIcon() prefers the window icon and draws AboutIcon when there is none.
 */
#include "AppPictures.h"

#include "PictureSlot.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>

// The entry's name, turned into text, is what its slot is given, so renaming an entry changes that
// text too.
#define BRENVALE_DEFINE_PICTURE(name)                                                              \
    PictureRef name()                                                                              \
    {                                                                                              \
        static PictureSlot slot(QStringLiteral(#name));                                            \
        return slot.get();                                                                         \
    }
BRENVALE_APP_PICTURES(BRENVALE_DEFINE_PICTURE)
#undef BRENVALE_DEFINE_PICTURE

namespace {
using Accessor = PictureRef (*)();

const QList<std::pair<QString, Accessor>> &accessors()
{
#define BRENVALE_PICTURE_ENTRY(name) {QStringLiteral(#name), &::name},
    static const QList<std::pair<QString, Accessor>> table{
        BRENVALE_APP_PICTURES(BRENVALE_PICTURE_ENTRY)};
#undef BRENVALE_PICTURE_ENTRY
    return table;
}
} // namespace

QStringList AppPictures::names()
{
    QStringList result;
    for (const auto &entry : accessors())
        result.append(entry.first);
    return result;
}

PictureRef AppPictures::byName(const QString &name)
{
    for (const auto &entry : accessors()) {
        // Only the matching accessor is called, so a lookup touches no other picture's slot.
        if (entry.first == name)
            return entry.second();
    }
    return nullptr;
}

QPixmap AppPictures::applicationIcon()
{
    const QIcon icon = QGuiApplication::windowIcon();
    if (!icon.isNull())
        return icon.pixmap(64, 64);
    QPixmap pixmap(64, 64);
    // A new pixmap starts with undefined contents, which would show wherever the picture leaves
    // pixels unpainted.
    pixmap.fill(Qt::transparent);
    if (const PictureRef picture = AboutIcon()) {
        QPainter painter(&pixmap);
        picture->draw(painter, QPointF(0, 0));
    }
    return pixmap;
}
