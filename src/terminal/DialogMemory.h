#pragma once

#include <QString>

// What a terminal window's dialogs remember between openings: the folders last used to save
// text, capture and send a text file, the capture name last proposed (and whether its dialog is
// up), and the page the options dialog opens on.
class DialogMemory
{
public:
    const QString &LastSaveFolder() const { return mSaveFolder; }
    void setLastSaveFolder(const QString &folder) { mSaveFolder = folder; }
    const QString &LastCaptureFolder() const { return mCaptureFolder; }
    void setLastCaptureFolder(const QString &folder) { mCaptureFolder = folder; }
    const QString &LastSendTextFolder() const { return mSendTextFolder; }
    void setLastSendTextFolder(const QString &folder) { mSendTextFolder = folder; }
    const QString &CustomCaptureName() const { return mCaptureName; }
    void setCustomCaptureName(const QString &name) { mCaptureName = name; }
    // The capture-name dialog is up: no second automatic start meanwhile.
    bool askingCaptureName() const { return mAskingCaptureName; }
    void setAskingCaptureName(bool asking) { mAskingCaptureName = asking; }
    int LastPrefTab() const { return mPrefTab; }
    void setLastPrefTab(int page) { mPrefTab = page; }

private:
    QString mSaveFolder;
    QString mCaptureFolder;
    QString mSendTextFolder;
    QString mCaptureName;
    bool mAskingCaptureName = false;
    int mPrefTab = 0;
};
