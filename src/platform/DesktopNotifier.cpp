#include "platform/DesktopNotifier.h"

#include "platform/DBusNotifier.h"

#include <QCoreApplication>
#include <QPointer>

namespace Platform {

namespace {
DesktopNotifier *s_installed = nullptr;
}

DesktopNotifier::~DesktopNotifier() = default;

DesktopNotifier &DesktopNotifier::instance()
{
    if (s_installed)
        return *s_installed;
    // Owned by the application, so that it goes before the bus connection does.
    static QPointer<DBusNotifier> notifier;
    if (!notifier)
        notifier = new DBusNotifier(QDBusConnection::sessionBus(), QCoreApplication::instance());
    return *notifier;
}

void DesktopNotifier::install(DesktopNotifier *notifier)
{
    s_installed = notifier;
}

} // namespace Platform
