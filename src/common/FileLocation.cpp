#include "common/FileLocation.h"

#include "common/Globals.h"
#include "platform/LocalPath.h"
#include "platform/WebPage.h"

#include <QDir>

namespace {

const QString warningTitle = QStringLiteral("Brenvale - Warning");
const QString warningMessage = QStringLiteral("Error opening file location");

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(LocalPath::shown(path));
}

// The user asked to see the folder: one that no file browser took is reported.
void warnUnopened(const QString &folder, const FileLocation::Warn &warn)
{
    if (warn)
        warn(warningTitle, warningMessage,
             shownPath(folder) + QStringLiteral(" could not be opened."));
}

} // namespace

namespace FileLocation {

// The folder goes to the desktop's opener as Help's web pages do.
void open(const QString &folder, Warn warn)
{
    Platform::openWebPage(LocalPath::fileUrl(folder),
                          [folder, warn] { warnUnopened(folder, warn); });
}

void show(const QString &file, Warn warn)
{
    if (file.isEmpty())
        return;
    // Moved, renamed or deleted since it was opened or saved: nothing would show it.
    if (!LocalPath::exists(file)) {
        if (warn)
            warn(warningTitle, warningMessage,
                 shownPath(file) + QStringLiteral(" could not be located."));
        return;
    }
    const QString folder = LocalPath::folderOf(file);
    Globals::Reveal(file, [folder, warn] { warnUnopened(folder, warn); });
}

} // namespace FileLocation
