#pragma once

#include "Sound.h"

#include <QDir>
#include <QFileInfo>

// The cache behind one sound accessor: the load is tried once per run, whatever its outcome,
// so a sound missing at the first call stays missing.
class SoundSlot
{
public:
    explicit SoundSlot(QString fileName)
        : mFileName(std::move(fileName))
    {}

    SoundRef get()
    {
        if (mLoaded)
            return mSound;
        mLoaded = true;
        const QString folder = Sound::resourcesFolder();
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            return nullptr;
        mSound = Sound::open(QDir(folder).filePath(mFileName));
        return mSound;
    }

private:
    QString mFileName;
    bool mLoaded = false;
    SoundRef mSound;
};
