/*
 * Keeps a short list of file paths, stores it as lines of text and shows it as a submenu. Paths
 * enter through Add at the top or through ParseList at the end, and both store the absolute native
 * form so that comparisons work. The menu keeps its own copy of the entries it was built from,
 * which decides when to rebuild and what a click opens. The application's single list lives behind
 * AppState's hook functions and does not exist until the create hook has run.
 */
#include "RecentFiles.h"

#include "platform/Folders.h"
#include "platform/LocalPath.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsText.h"
#include "stores/AppState.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSet>

#include <memory>

const QString RecentFiles::fileName = QStringLiteral("RecentFiles.ini");

namespace {

// Holds the application's list, null until the create hook fills it. Being local to the function,
// it is built on first use and does not depend on the order of static initialisation.
std::unique_ptr<RecentFiles> &applicationList()
{
    static std::unique_ptr<RecentFiles> list;
    return list;
}

// The path keeps its bytes: a name that is no UTF-8 still names its file.
QString nativeAbsolute(const QString &path)
{
    return QDir::toNativeSeparators(LocalPath::absolute(path));
}

} // namespace

RecentFiles::RecentFiles(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
{}

QString RecentFiles::folder() const
{
    return m_folder.isEmpty() ? Platform::applicationDataFolder() : m_folder;
}

QString RecentFiles::filePath() const
{
    return QDir(folder()).filePath(fileName);
}

void RecentFiles::Add(const QString &path)
{
    // FileList joins paths with line ends, so a path containing one would be read back as two
    // entries.
    if (path.isEmpty() || path.contains(u'\n') || path.contains(u'\r'))
        return;
    const QString entry = nativeAbsolute(path);
    // Linux file names are case-sensitive: only the same path is the same file.
    if (m_entries.contains(entry))
        return;
    m_entries.prepend(entry);
    while (m_entries.size() > maxEntries)
        m_entries.removeLast();
}

QString RecentFiles::FileList() const
{
    return m_entries.join(u'\n');
}

// Appends to whatever the list already holds, so Load clears it first.
void RecentFiles::ParseList(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    // A list written by another program may be huge or repeat itself: reading stops once the
    // list is full, and a path already read is passed over without looking at the disk.
    QSet<QString> seen(m_entries.cbegin(), m_entries.cend());
    for (const QString &line : SettingsText::splitLines(trimmed)) {
        if (m_entries.size() >= maxEntries)
            return;
        if (line.isEmpty() || !LocalPath::exists(line))
            return; // a file that has gone ends the list
        // Compared in absolute form, so a relative and an absolute spelling of one path count as
        // the same entry.
        const QString entry = nativeAbsolute(line);
        if (seen.contains(entry))
            continue;
        seen.insert(entry);
        m_entries.append(entry);
    }
}

bool RecentFiles::Save()
{
    // The folder may not exist yet on a first run.
    QDir().mkpath(folder());
    return SettingsFile::writeNames(filePath(), FileList()).ok();
}

void RecentFiles::Load()
{
    // Cleared before reading, so a file that cannot be read leaves an empty list and not the old
    // one.
    m_entries.clear();
    const SettingsFile::Result result = SettingsFile::readNames(filePath());
    if (result.ok())
        ParseList(result.text);
}

void RecentFiles::Delete()
{
    m_entries.clear();
    QFile::remove(filePath());
}

void RecentFiles::GenerateMenu(QMenu *menu)
{
    // m_menu becomes null when its menu is destroyed, so a new menu at the same address is still
    // filled.
    if (!menu || (menu == m_menu && m_entries == m_menuEntries))
        return;
    m_menu = menu;
    m_menuEntries = m_entries;
    const QList<QAction *> old = menu->actions();
    for (qsizetype i = old.size() - 1; i >= 0; --i) {
        menu->removeAction(old.at(i));
        // Deletion waits for the event loop, as the action may be the one whose signal is being
        // handled.
        old.at(i)->deleteLater();
    }
    if (m_entries.isEmpty())
        return;
    menu->setEnabled(true);
    for (int i = 0; i < m_entries.size(); ++i) {
        // A "&" in a file name is shown, not taken as the item's access key.
        QString caption = LocalPath::shown(QFileInfo(m_entries.at(i)).fileName());
        QAction *item = menu->addAction(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
        item->setObjectName(QStringLiteral("FileOpenRecentItem"));
        item->setData(i);
        // The index refers to m_menuEntries, the copy taken above, not to the live list.
        connect(item, &QAction::triggered, this, [this, i] { OpenRecentItemAction(i); });
    }
    menu->addSeparator()->setObjectName(QStringLiteral("FileOpenRecentSeparator"));
    QAction *clear = menu->addAction(QStringLiteral("Clear List"));
    clear->setObjectName(QStringLiteral("FileOpenRecentClear"));
    connect(clear, &QAction::triggered, this, &RecentFiles::OpenRecentClearAction);
}

// Reads the menu's copy because Add may have shifted m_entries since the menu was built: the old
// item 0 would be entry 1 by now, yet the click must open the file the item shows.
void RecentFiles::OpenRecentItemAction(int index)
{
    if (index >= 0 && index < m_menuEntries.size())
        emit MenuItemSelected(m_menuEntries.at(index));
}

void RecentFiles::OpenRecentClearAction()
{
    m_entries.clear();
}

RecentFiles *RecentFiles::application()
{
    return applicationList().get();
}

// Load, save and delete do nothing until create has run. Running create again replaces the list
// and destroys the former one, so pointers from application() must not be kept across it.
void RecentFiles::installApplicationHook()
{
    AppState::RecentFilesHook &hook = AppState::recentFilesHook();
    hook.create = [] { applicationList() = std::make_unique<RecentFiles>(); };
    hook.load = [] {
        if (application())
            application()->Load();
    };
    hook.save = [] {
        if (application())
            application()->Save();
    };
    hook.deleteAll = [] {
        if (application())
            application()->Delete();
    };
}
