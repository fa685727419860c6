#pragma once

#include <QString>
#include <QStringList>

// Reading and writing the program's small text files (settings, sessions, recent files) and
// the naming rules of settings files.
class SettingsFile
{
public:
    static const QString settingsExtension;   // ".BrenvaleSettings"
    static const QString legacyExtension;     // ".stc"
    static const QString sessionExtension;    // ".BrenvaleSession"
    static const QString defaultSettingsName; // "default.BrenvaleSettings"

    enum class Status { Ok, NotFound, OpenFailed, ReadFailed, TooLarge, WriteFailed };

    struct Result
    {
        Status status = Status::Ok;
        QString text;        // the file's text when read
        int errorNumber = 0; // the system's error number of a failure, 0 when unknown
        bool ok() const { return status == Status::Ok; }
    };

    // Larger files are refused as unreadable rather than read into memory.
    static constexpr qint64 maxFileSize = 64 * 1024 * 1024;

    // The whole file as text: UTF-8, or Latin-1 when the bytes are no valid UTF-8 (older files).
    static Result read(const QString &path);
    // Replaces the file atomically with the text in UTF-8: a failed write leaves the old file.
    static Result write(const QString &path, const QString &text);
    // The same for a list of file names: each name is written as its bytes and read back as
    // the bytes it was (LocalPath), so a name that is no UTF-8 still names its file; names in
    // UTF-8 are written as write writes them.
    static Result readNames(const QString &path);
    static Result writeNames(const QString &path, const QString &text);

    // The window's title as used in file names and messages: every "*" removed, trimmed.
    static QString windowTitle(const QString &title);
    // The name suggested when saving: the title without "*", with the settings extension added
    // unless the name already holds it.
    static QString suggestedFileName(const QString &title);

    // A settings file the program writes for a session: directly in the preferences folder,
    // "_Temp" in its name.
    static bool isTempDocument(const QString &path, const QString &preferencesFolder);

    // The default settings file that Save As Default writes.
    static QString defaultSettingsPath(const QString &preferencesFolder);
    // Where default settings are looked for, in order: the program's folder before the
    // preferences folder, ".BrenvaleSettings" before ".stc".
    static QStringList defaultSettingsCandidates(const QString &programFolder,
                                                 const QString &preferencesFolder);
};
