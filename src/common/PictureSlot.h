#pragma once

#include "Picture.h"

#include <QString>

// The cache behind one picture accessor: a picture found once is kept for the whole run and
// shared; one not found is looked for again on the next call.
class PictureSlot
{
public:
    explicit PictureSlot(QString name)
        : mName(std::move(name))
    {}

    PictureRef get()
    {
        if (!mPic)
            mPic = Picture::loadNamed(mName);
        return mPic;
    }

private:
    QString mName;
    PictureRef mPic;
};
