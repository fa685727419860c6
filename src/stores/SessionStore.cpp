/*
 * Records terminal windows as pairs of title and settings path, writes them to a session file and
 * reopens them through the opener callback. AddSession fills two lists: m_pairs, which SaveSession
 * writes, and m_tempFilenames, the bare names of temporary settings files still in use.
 * LoadSession refills the second list from the file it reads. DeleteAbandonedFiles removes
 * temporary files outside that list and then empties it, so the list has to be filled anew before
 * another cleaning pass. The last session uses one fixed file, which becomes the backup after
 * loading.
 */
#include "SessionStore.h"

#include "platform/Folders.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstring>

const QString SessionStore::lastSessionName = QStringLiteral("LastSession.ini");
const QString SessionStore::backupName = QStringLiteral("LastSession.bak");

namespace {

bool breaksLine(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

QString cleanTitle(QString title)
{
    // A TAB left in a title would give its line a third field, and parseSession would then skip
    // the window.
    for (QChar &c : title) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return title;
}

} // namespace

SessionStore::SessionStore(const QString &folder)
    : m_folder(folder)
{}

QString SessionStore::folder() const
{
    return m_folder.isEmpty() ? Platform::applicationDataFolder() : m_folder;
}

void SessionStore::AddSession(const QString &title, const QString &path)
{
    if (path.isEmpty())
        return;
    const QString native = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    m_pairs.append({title, native});
    if (SettingsFile::isTempDocument(native, folder()))
        m_tempFilenames.append(QFileInfo(native).fileName());
}

// document must not be null. A window without a file gets the new path there before save runs, and
// the path stays set when save fails. The pair is recorded only after a successful save, so a
// failed one adds nothing to the session.
bool SessionStore::storeWindow(const QString &title, QString *document,
                               const std::function<bool(const QString &)> &save)
{
    const QString name = SettingsFile::windowTitle(title);
    if (!document->isEmpty()) {
        AddSession(name, *document);
        return true;
    }
    *document = makeTemporaryPath(folder(), name);
    if (!save || !save(*document))
        return false;
    AddSession(name, *document);
    return true;
}

QString SessionStore::composeSession(const QList<QPair<QString, QString>> &pairs)
{
    QStringList lines;
    for (const auto &[title, path] : pairs) {
        // A path holding a TAB or line break cannot be read back as one field.
        if (path.isEmpty() || path.contains(u'\t') || breaksLine(path))
            continue;
        lines.append(cleanTitle(title) + u'\t' + path);
    }
    return lines.join(u'\n');
}

QList<QPair<QString, QString>> SessionStore::parseSession(const QString &text)
{
    QList<QPair<QString, QString>> pairs;
    for (const QString &line : SettingsText::splitLines(text)) {
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(u'\t');
        if (fields.size() == 2)
            pairs.append({fields.at(0), fields.at(1)});
    }
    return pairs;
}

// Walks the path part by part from sessionFolder, taking both kinds of slash as separators:
// "../work/a.ini" from /home/u/s goes to /home/u, then /home/u/work, and ends at
// /home/u/work/a.ini. A "~" part jumps to the home folder, while "~name" counts as an ordinary
// name. An empty part, as in "./a//b", or a ".." that cannot go up gives an empty result.
QString SessionStore::resolvePath(const QString &path, const QString &sessionFolder)
{
    if (!path.startsWith(u'.') && !path.startsWith(u'~'))
        return path;
    QString normal = path;
    normal.replace(u'\\', u'/');
    QDir current(sessionFolder);
    for (const QString &part : normal.split(u'/')) {
        if (part.isEmpty())
            return QString();
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!current.cdUp())
                return QString();
        } else if (part == QLatin1String("~")) {
            current = QDir::home();
        } else {
            current.setPath(current.filePath(part));
        }
    }
    return QDir::toNativeSeparators(QDir::cleanPath(current.absolutePath()));
}

bool SessionStore::SaveSession(const QString &path, QString *errorText)
{
    const QString text = composeSession(m_pairs);
    // Tested before the path, so a session with nothing to write succeeds even without one. That
    // includes pairs that composeSession left out.
    if (text.isEmpty())
        return true;
    if (path.isEmpty())
        return false;
    const SettingsFile::Result result = SettingsFile::write(path, text);
    if (!result.ok() && errorText)
        *errorText = QString::fromLocal8Bit(strerror(result.errorNumber));
    return result.ok();
}

bool SessionStore::LoadSession(const QString &path)
{
    const SettingsFile::Result file = SettingsFile::read(path);
    if (!file.ok())
        return false;
    // An empty or binary file names no window: it is no session, and the caller says so.
    const QList<QPair<QString, QString>> lines = parseSession(file.text);
    if (lines.isEmpty() || file.text.contains(QChar(0)))
        return false;
    // Reset only once the file has proved to be a session; a rejected file leaves both as they
    // were.
    m_tempFilenames.clear();
    m_errorLog.clear();
    const QString sessionFolder = QFileInfo(path).absolutePath();
    for (const auto &[title, written] : lines) {
        const bool relative = written.startsWith(u'.') || written.startsWith(u'~');
        const QString resolved = resolvePath(written, sessionFolder);
        const QString shown = relative && !resolved.isEmpty() ? resolved : written;
        if (resolved.isEmpty() || !QFileInfo::exists(resolved)) {
            m_errorLog += QStringLiteral("Not found: ") + shown + u'\n';
            continue;
        }
        Entry entry{title, QFileInfo(resolved).absoluteFilePath(), false};
        entry.isTemporary = SettingsFile::isTempDocument(entry.path, folder());
        if (!(m_opener && m_opener(entry)))
            m_errorLog += QStringLiteral("Error loading: ") + shown + u'\n';
        // Added even when the opener failed, so the next DeleteAbandonedFiles keeps the settings
        // of a window that did not open.
        if (entry.isTemporary)
            m_tempFilenames.append(QFileInfo(entry.path).fileName());
    }
    m_errorLog = m_errorLog.trimmed();
    return true;
}

bool SessionStore::SaveLastSession()
{
    m_errorLog.clear();
    const QDir dir(folder());
    const QString backup = dir.filePath(backupName);
    // The old backup goes first: LoadLastSession falls back on it when the main file is missing,
    // and it would then bring back an earlier session. If it cannot be removed, nothing is
    // written.
    if (QFileInfo::exists(backup) && !QFile::remove(backup))
        return false;
    QDir().mkpath(dir.path());
    if (!SaveSession(dir.filePath(lastSessionName)))
        return false;
    DeleteAbandonedFiles();
    return true;
}

bool SessionStore::LoadLastSession()
{
    const QDir dir(folder());
    const QString last = dir.filePath(lastSessionName);
    const QString backup = dir.filePath(backupName);
    if (!QFileInfo::exists(last)) {
        if (!QFileInfo::exists(backup))
            return false;
        if (QFile::copy(backup, last))
            QFile::remove(backup);
    }
    const bool result = LoadSession(last);
    // Has to follow LoadSession, which lists the temporary files that must survive the cleaning
    // done in here.
    DeleteLastSession();
    return result;
}

void SessionStore::DeleteLastSession()
{
    m_pairs.clear();
    DeleteAbandonedFiles();
    const QDir dir(folder());
    const QString last = dir.filePath(lastSessionName);
    if (!QFileInfo::exists(last))
        return;
    const QString backup = dir.filePath(backupName);
    // QFile::copy does not overwrite, so the old backup has to make way. If the copy then fails,
    // the session file stays in place.
    QFile::remove(backup);
    if (!QFile::copy(last, backup))
        return;
    QFile::remove(last);
}

void SessionStore::DeleteAbandonedFiles()
{
    const QDir dir(folder());
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!isProgramTempName(name) || m_tempFilenames.contains(name))
            continue;
        // Only regular files the program wrote; a link or folder of that name is left alone.
        const QFileInfo info(dir.filePath(name));
        if (info.isFile() && !info.isSymLink())
            QFile::remove(info.filePath());
    }
    m_tempFilenames.clear();
}

// A cleaned title "a/b" at 1500 gives "_Temp1500_a_b" plus the extension. Prefix, digits and
// underscore take at most 25 bytes. isProgramTempName has to match the form built here, or
// abandoned files stay behind.
QString SessionStore::temporaryFileName(const QString &title, qint64 milliseconds)
{
    // A title must not turn the name into a path.
    QString safeTitle = SettingsFile::windowTitle(title);
    safeTitle.replace(u'/', u'_');
    safeTitle.replace(QChar(0), u'_');
    // File names hold at most 255 bytes; a long title is shortened to leave room for the rest.
    while (safeTitle.toUtf8().size() > 160) {
        // When the chop takes the low half of a surrogate pair, the high half left at the end goes
        // too. A title of 100 three-byte characters, 300 bytes, ends as 53 characters in 159
        // bytes.
        safeTitle.chop(1);
        if (!safeTitle.isEmpty() && safeTitle.back().isHighSurrogate())
            safeTitle.chop(1);
    }
    return QStringLiteral("_Temp") + QString::number(qMax<qint64>(0, milliseconds)) + u'_' +
           cleanTitle(safeTitle) + SettingsFile::settingsExtension;
}

QString SessionStore::makeTemporaryPath(const QString &folder, const QString &title)
{
    const QDir dir(folder);
    QElapsedTimer clock;
    clock.start();
    qint64 ms = clock.msecsSinceReference();
    // Two windows of the same title closing within one millisecond get different files.
    while (QFileInfo::exists(dir.filePath(temporaryFileName(title, ms))))
        ++ms;
    return QDir::toNativeSeparators(dir.filePath(temporaryFileName(title, ms)));
}

bool SessionStore::isProgramTempName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^_Temp\\d+_.*\\.BrenvaleSettings$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(name).hasMatch();
}
