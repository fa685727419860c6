#include "common/FileLocation.h"

#include "common/Globals.h"
#include "platform/WebPage.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// The user asked to see the folder: one that no file browser took is reported.
void warnUnopened(const QString &folder, const FileLocation::Warn &warn)
{
    if (warn)
        warn(QStringLiteral("Brenvale - Warning"), QStringLiteral("Error opening file location"),
             QDir::toNativeSeparators(folder) + QStringLiteral(" could not be opened."));
}

} // namespace

namespace FileLocation {

// The folder goes to the desktop's opener as Help's web pages do.
void open(const QString &folder, Warn warn)
{
    Platform::openWebPage(QUrl::fromLocalFile(folder),
                          [folder, warn] { warnUnopened(folder, warn); });
}

void show(const QString &file, Warn warn)
{
    if (file.isEmpty())
        return;
    const QString folder = QFileInfo(file).absolutePath();
    Globals::Reveal(file, [folder, warn] { warnUnopened(folder, warn); });
}

} // namespace FileLocation
