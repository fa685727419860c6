#include "diagnostics/NotificationsGlobals.h"

namespace NotificationsGlobals {

void SendNotification(const QString &text, const QString &title, const QString &subtitle, int kind,
                      int displayTime, int delay)
{
    Q_UNUSED(text);
    Q_UNUSED(title);
    Q_UNUSED(subtitle);
    Q_UNUSED(kind);
    Q_UNUSED(displayTime);
    Q_UNUSED(delay);
}

} // namespace NotificationsGlobals
