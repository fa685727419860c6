#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QSize>
#include <QStringList>

#include <memory>

class QPainter;
class QPointF;

// An image with one bitmap per display density (1x, 2x, ...) under one size in points.
// Shared read-only: accessors hand out one object to every user, on the GUI thread.
class Picture
{
public:
    Picture() = default;
    Picture(QSize pointSize, QList<QImage> representations);

    QSize size() const { return mSize; }
    int width() const { return mSize.width(); }
    int height() const { return mSize.height(); }
    int representationCount() const { return int(mReps.size()); }
    const QImage &representation(int index) const { return mReps.at(index); }
    const QList<QImage> &representations() const { return mReps; }

    // The bitmap that suits a device pixel ratio best: the smallest that is at least as dense.
    QImage bestRepresentation(qreal devicePixelRatio) const;
    // Draws the picture at its own size in points with its top-left corner at topLeft.
    void draw(QPainter &painter, const QPointF &topLeft) const;
    // The same icon each time: its pixmaps keep their keys in the style's pixmap cache.
    QIcon toIcon() const;

    // Looks up the application's picture by its bare name ("LEDgreenON"): "<name>.png" and an
    // optional "<name>@2x.png" in the first search folder that holds it. Null when not found.
    static std::shared_ptr<const Picture> loadNamed(const QString &name);
    // Folders searched by loadNamed, in order; the compiled-in pictures by default.
    static QStringList &searchFolders();

private:
    QSize mSize;
    QList<QImage> mReps;
    mutable QIcon mIcon; // made at the first toIcon()
};

using PictureRef = std::shared_ptr<const Picture>;
