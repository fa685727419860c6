#pragma once

#include <QDBusConnection>
#include <QString>

#include <functional>

namespace Platform {

// Shows a file in the desktop's file manager (org.freedesktop.FileManager1.ShowItems, selecting
// it); without that service, opens the folder that holds it as openWebPage does. The address
// carries the path's bytes (LocalPath), UTF-8 or not. Returns at once; `failed` runs later, on
// the event loop, when nothing could open the folder either.
void revealFile(const QString &path, const QDBusConnection &bus = QDBusConnection::sessionBus(),
                std::function<void()> failed = {});

} // namespace Platform
