/*
 * Packs a message into a desktop notification and posts it through the platform's shared notifier.
 */
#include "diagnostics/NotificationsGlobals.h"

#include "platform/DesktopNotifier.h"

namespace NotificationsGlobals {

void SendNotification(const QString &text, const QString &title, const QString &subtitle, int kind,
                      int displayTime, int delay)
{
    Q_UNUSED(kind);
    Q_UNUSED(displayTime);
    Platform::DesktopNotification notification;
    notification.title = title;
    notification.subtitle = subtitle;
    notification.text = text;
    // A negative delay counts as none: -5 becomes 0, and 3 stays 3.
    notification.delaySeconds = qMax(0, delay);
    Platform::DesktopNotifier::instance().post(notification);
}

} // namespace NotificationsGlobals
