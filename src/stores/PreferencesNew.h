#pragma once

#include "stores/WindowSettings.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QWidget;

// The application-wide preferences: a table of named values kept in memory and saved to
// "<name>_Prefs.plist", a property list of text values in the preferences folder.
class PreferencesNew
{
public:
    using WindowSettings = Prefs::WindowSettings;

    static constexpr int Version = 2;

    explicit PreferencesNew(const QString &name);

    QString Dir() const { return mDir; }
    QString PrefsFile() const { return mPrefsFile; }
    QString PagePrefsFile() const { return mPagePrefsFile; }

    // Returns the stored value; a missing key first gets the default stored under it.
    QVariant Get(const QString &key, const QVariant &defaultValue);
    void Put(const QString &key, const QVariant &value);
    void Clear();
    bool contains(const QString &key) const;
    int count() const { return mDict.size(); }
    QStringList keys() const;

    void PutWin(const QString &name, const WindowSettings &settings);
    WindowSettings GetWin(const QString &name);

    // True when a file was read and held at least one entry.
    bool ReadFile();
    // Writes the whole table atomically; false when nothing was written.
    bool WriteFile();
    void SetupAppData();
    bool DeleteFile();
    bool DeletePagePrefsFile();

    static QString ToXML(const QString &text);
    static QString FromXML(const QString &text);
    // The file's text for a table, and the entries a file's text holds.
    static QByteArray composeText(const QList<QPair<QString, QString>> &entries);
    static bool parseText(const QString &text, QList<QPair<QString, QString>> *entries);
    static QString valueText(const QVariant &value);

    static WindowSettings CreateWindowSettings(const QWidget *window);
    static void ApplyWindowSettings(const WindowSettings &settings, QWidget *window,
                                    bool limitSize);

private:
    QList<QPair<QString, QVariant>> mDict; // in insertion order, each key once
    QHash<QString, qsizetype> mIndex;      // key to its place in mDict: files may hold many keys
    QString mPrefsFile;
    QString mDir;
    QString mPagePrefsFile;
    QString mName;

    qsizetype indexOf(const QString &key) const;
    void append(const QString &key, const QVariant &value);
};
