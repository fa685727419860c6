#include "platform/DesktopNotifier.h"

#include "platform/DBusNotifier.h"

namespace Platform {

namespace {
DesktopNotifier *s_installed = nullptr;
}

DesktopNotifier::~DesktopNotifier() = default;

DesktopNotifier &DesktopNotifier::instance()
{
    if (s_installed)
        return *s_installed;
    static DBusNotifier notifier;
    return notifier;
}

void DesktopNotifier::install(DesktopNotifier *notifier)
{
    s_installed = notifier;
}

} // namespace Platform
