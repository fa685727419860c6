#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

// The recently opened or saved settings files, newest first, kept across runs in
// "RecentFiles.ini" in the preferences folder, one path a line as the path's bytes (a name that
// is no UTF-8 too). The Open Recent submenu is built from entries().
class QMenu;

class RecentFiles : public QObject
{
    Q_OBJECT

public:
    static constexpr int maxEntries = 10;
    static const QString fileName; // "RecentFiles.ini"

    // folder: where "RecentFiles.ini" lies; empty means the application data folder at the
    // time of each call.
    explicit RecentFiles(const QString &folder = QString(), QObject *parent = nullptr);

    // Puts the file at the top unless its path is listed already (then nothing moves); keeps
    // at most ten entries. Empty paths and paths that cannot stand on one line are ignored.
    void Add(const QString &path);
    // Writes the list (an empty list as an empty file); false when the file cannot be written.
    bool Save();
    // Empties the list and reads it from the file; lines naming missing files are skipped.
    void Load();
    // Empties the list and deletes the file.
    void Delete();
    bool HasItems() const { return !m_entries.isEmpty(); }

    QStringList entries() const { return m_entries; }

    // Fills the Open Recent submenu: one item per entry (its file name, newest first), a
    // separator and "Clear List"; nothing when the list is empty. Choosing an entry raises
    // MenuItemSelected with it. Rebuilt only when the list changed since the last call.
    void GenerateMenu(QMenu *menu);

    // The file's text for the current list, and the entries a file's text names: read in order
    // up to the first line that names no existing file, each path once, at most maxEntries.
    QString FileList() const;
    void ParseList(const QString &text);

    QString filePath() const;

    // The application's list, made by the start-up through its recent-files hook.
    static RecentFiles *application();
    // Fills App's recent-files hook: create, load at start, save at quit, delete on a reset.
    static void installApplicationHook();

signals:
    void MenuItemSelected(const QString &path);

private:
    QString folder() const;
    void OpenRecentItemAction(int index);
    // "Clear List": empties the list; the file keeps its lines until the next Save.
    void OpenRecentClearAction();

    QString m_folder;
    QStringList m_entries;
    QPointer<QMenu> m_menu;
    QStringList m_menuEntries; // what m_menu shows
};
