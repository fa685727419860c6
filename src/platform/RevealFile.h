#pragma once

#include <QDBusConnection>
#include <QString>

namespace Platform {

// Shows a file in the desktop's file manager (org.freedesktop.FileManager1.ShowItems, selecting
// it); without that service, opens the folder that holds it. Returns at once.
void revealFile(const QString &path, const QDBusConnection &bus = QDBusConnection::sessionBus());

} // namespace Platform
