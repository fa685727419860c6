#include "terminal/window/FileLocation.h"

#include "common/Globals.h"
#include "platform/WebPage.h"
#include "stores/AppState.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// The user asked to see the folder: one that no file browser took is reported.
void warnUnopened(const QString &folder)
{
    if (AppState *app = AppState::instance())
        app->ErrorMessage(
            QStringLiteral("Brenvale - Warning"), QStringLiteral("Error opening file location"),
            QDir::toNativeSeparators(folder) + QStringLiteral(" could not be opened."), nullptr,
            false, 3);
}

} // namespace

namespace FileLocation {

// The folder goes to the desktop's opener as Help's web pages do.
void open(const QString &folder)
{
    Platform::openWebPage(QUrl::fromLocalFile(folder), [folder] { warnUnopened(folder); });
}

void show(const QString &file)
{
    if (file.isEmpty())
        return;
    const QString folder = QFileInfo(file).absolutePath();
    Globals::Reveal(file, [folder] { warnUnopened(folder); });
}

} // namespace FileLocation
