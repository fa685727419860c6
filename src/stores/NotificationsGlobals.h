#pragma once

#include <QString>

// Desktop notifications for every subsystem.
namespace NotificationsGlobals {

// Posts a notification with the title, the subtitle and the text, due delay seconds from now.
// Kind and display time are not used.
void SendNotification(const QString &text, const QString &title, const QString &subtitle, int kind,
                      int displayTime, int delay);

// Makes the application's notification centre when there is none: the notifier connects to
// the desktop's notification service now, so the first notification is not held up. Once made,
// the centre stays for the rest of the run.
void CreateNotificationCenter();

} // namespace NotificationsGlobals
