#pragma once

#include <QDateTime>
#include <QString>

// The file names of captures: the name proposed in the save dialog and the names of automatic
// captures, built from the settings, the settings file's name and the moment of the start.
class AutoCaptureName
{
public:
    // "2026-12-12 11-13-25-123": the local date and time to the second, then the last three
    // digits of a millisecond counter (which need not follow the wall clock's second).
    static QString dateTime(const QDateTime &now, qint64 counterMs);

    // "Brenvale Capture (title) <date and time>.txt"; the title loses every "*" and its blanks
    // at both ends.
    static QString proposed(const QString &windowTitle, const QString &dateTime);

    // The name of an automatic capture file. autoName is the CaptureAutoFilename setting;
    // settingsFile names the window's settings file (empty: the default base).
    static QString automatic(const QString &autoName, bool append, bool defaultSettings,
                             const QString &settingsFile, const QString &dateTime);

    // A plain name that stays inside the folder it is joined to: "/" and NUL become "_", and a
    // name of dots alone has them replaced.
    static QString plainName(const QString &name);
};
