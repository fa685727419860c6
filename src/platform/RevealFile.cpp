/*
 * Asks the desktop's file manager over D-Bus to show a file, and opens the folder that holds it
 * when the bus is not connected or the call ends in an error. The call is asynchronous, so
 * revealFile() returns before the answer comes; failed is handed on to the fallback only.
 */
#include "platform/RevealFile.h"

#include "platform/LocalPath.h"
#include "platform/WebPage.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QUrl>

namespace Platform {

namespace {

void openFolderOf(const QString &path, const std::function<void()> &failed)
{
    openWebPage(LocalPath::fileUrl(LocalPath::folderOf(path)), [failed] {
        if (failed)
            failed();
    });
}

} // namespace

void revealFile(const QString &path, const QDBusConnection &bus, std::function<void()> failed)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    const QString uri = LocalPath::fileUrl(path).toString(QUrl::FullyEncoded);
    call << QStringList{uri} << QString();
    if (!bus.isConnected()) {
        openFolderOf(path, failed);
        return;
    }
    // The application object is the parent, so the watcher outlives this function; it deletes
    // itself once the call has finished.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [path, failed](QDBusPendingCallWatcher *w) {
                         w->deleteLater();
                         if (w->isError())
                             openFolderOf(path, failed);
                     });
}

} // namespace Platform
