#pragma once

#include <QString>

namespace Platform {

struct DesktopNotification
{
    QString title;
    QString subtitle;
    QString text;
    int delaySeconds = 0; // delivered this many seconds from now
};

// Posts desktop notifications. The program reaches the installed notifier through instance();
// tests install a recording one.
class DesktopNotifier
{
public:
    virtual ~DesktopNotifier();
    virtual void post(const DesktopNotification &notification) = 0;

    // The notifier in use: the session bus's notification service unless another was installed.
    static DesktopNotifier &instance();
    // nullptr brings the D-Bus notifier back. Not owned.
    static void install(DesktopNotifier *notifier);
};

} // namespace Platform
