/*
 * Collects desktop notifications in posting order; its destructor installs null, not whichever
 * notifier was there before.
 */
#include "RecordingNotifier.h"

RecordingNotifier::RecordingNotifier()
{
    Platform::DesktopNotifier::install(this);
}

RecordingNotifier::~RecordingNotifier()
{
    Platform::DesktopNotifier::install(nullptr);
}

void RecordingNotifier::post(const Platform::DesktopNotification &notification)
{
    posted.append(notification);
}
