#include "Picture.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

Picture::Picture(QSize pointSize, QList<QImage> representations)
    : mSize(pointSize)
    , mReps(std::move(representations))
{}

QImage Picture::bestRepresentation(qreal devicePixelRatio) const
{
    if (mReps.isEmpty())
        return {};
    const QImage *best = nullptr;
    for (const QImage &rep : mReps) {
        const qreal ratio = mSize.width() > 0 ? qreal(rep.width()) / mSize.width() : 1.0;
        if (ratio + 1e-6 >= devicePixelRatio && (!best || rep.width() < best->width()))
            best = &rep;
    }
    if (!best) { // nothing dense enough: the densest there is
        best = &mReps.first();
        for (const QImage &rep : mReps) {
            if (rep.width() > best->width())
                best = &rep;
        }
    }
    return *best;
}

void Picture::draw(QPainter &painter, const QPointF &topLeft) const
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage image = bestRepresentation(ratio);
    if (image.isNull())
        return;
    painter.drawImage(QRectF(topLeft, QSizeF(mSize)), image);
}

QIcon Picture::toIcon() const
{
    // Made once: an icon made anew for each use brings new pixmaps, whose scaled and disabled
    // forms the style caches under new keys at each repaint; a toolbar that follows every
    // connect and hang-up grew that cache by kilobytes each time.
    if (mIcon.isNull()) {
        for (const QImage &rep : mReps)
            mIcon.addPixmap(QPixmap::fromImage(rep));
    }
    return mIcon;
}

QStringList &Picture::searchFolders()
{
    static QStringList folders{QStringLiteral(":/pictures")};
    return folders;
}

PictureRef Picture::loadNamed(const QString &name)
{
    for (const QString &folder : searchFolders()) {
        const QDir dir(folder);
        const QString base = dir.filePath(name + QStringLiteral(".png"));
        if (!QFileInfo::exists(base))
            continue;
        QImage normal(base);
        if (normal.isNull())
            return nullptr;
        QList<QImage> reps{normal};
        const QImage dense(dir.filePath(name + QStringLiteral("@2x.png")));
        if (!dense.isNull())
            reps.append(dense);
        return std::make_shared<const Picture>(normal.size(), reps);
    }
    return nullptr;
}
