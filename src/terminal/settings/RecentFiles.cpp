/*
 * Keeps a newest-first list of file paths, stores it as text with one path per line, and gives
 * short captions for a menu. Paths take one absolute, native form on the way in, from Add as well
 * as from the stored text, so a plain string comparison can find a duplicate. Captions follow the
 * order of the entries, so the index of a caption is also the index to select. One
 * application-wide instance is created, loaded, saved and emptied through hook functions.
 */
#include "RecentFiles.h"

#include "SettingsFile.h"
#include "SettingsText.h"
#include "app/App.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

const QString RecentFiles::fileName = QStringLiteral("RecentFiles.ini");

namespace {

std::unique_ptr<RecentFiles> &applicationList()
{
    // Made on the first call, so the order in which static objects of different sources are set up
    // does not matter.
    static std::unique_ptr<RecentFiles> list;
    return list;
}

QString nativeAbsolute(const QString &path)
{
    // Separators turn native last, because cleanPath gives forward slashes.
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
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
    // A line break inside a path would come back from the stored text as two entries.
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

void RecentFiles::ParseList(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    for (const QString &line : SettingsText::splitLines(trimmed)) {
        // A file that has gone since is skipped; the entries after it stay.
        if (!line.isEmpty() && QFileInfo::exists(line))
            m_entries.append(nativeAbsolute(line));
    }
}

bool RecentFiles::Save()
{
    QDir().mkpath(folder());
    return SettingsFile::write(filePath(), FileList()).ok();
}

void RecentFiles::Load()
{
    // ParseList appends, so without this a second Load would double the list. A failed read leaves
    // it empty.
    m_entries.clear();
    const SettingsFile::Result result = SettingsFile::read(filePath());
    if (result.ok())
        ParseList(result.text);
}

void RecentFiles::Delete()
{
    m_entries.clear();
    QFile::remove(filePath());
}

QStringList RecentFiles::captions() const
{
    QStringList names;
    for (const QString &entry : m_entries)
        names.append(QFileInfo(entry).fileName());
    return names;
}

void RecentFiles::selectEntry(int index)
{
    if (index >= 0 && index < m_entries.size())
        emit MenuItemSelected(m_entries.at(index));
}

RecentFiles *RecentFiles::application()
{
    return applicationList().get();
}

void RecentFiles::installApplicationHook()
{
    App::RecentFilesHook &hook = App::recentFilesHook();
    hook.create = [] { applicationList() = std::make_unique<RecentFiles>(); };
    hook.load = [] {
        // The pointer is null until the create hook has run.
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
