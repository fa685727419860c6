/*
 * Turns a caller's texts and delay into a traced request for the shared DesktopNotifier, and can
 * bring that notifier up early, with a flag in AppState marking that this was done.
 */
#include "stores/NotificationsGlobals.h"

#include "diagnostics/debug.h"
#include "platform/DesktopNotifier.h"
#include "stores/AppState.h"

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
    // A negative delay counts as none: -5 becomes 0.
    notification.delaySeconds = qMax(0, delay);
    debug::trace(QStringLiteral("Notification: %1 / %2 / %3 (in %4 s)")
                     .arg(title, subtitle, text)
                     .arg(notification.delaySeconds));
    Platform::DesktopNotifier::instance().post(notification);
}

void CreateNotificationCenter()
{
    AppState *app = AppState::instance();
    // Does nothing while there is no AppState or once the flag is set.
    if (!app || app->NotificationCenter)
        return;
    Platform::DesktopNotifier::instance();
    app->NotificationCenter = true;
}

} // namespace NotificationsGlobals
