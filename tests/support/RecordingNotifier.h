#pragma once

#include "platform/DesktopNotifier.h"

#include <QList>

// Installs itself as the program's notifier for its lifetime and keeps what was posted.
class RecordingNotifier : public Platform::DesktopNotifier
{
public:
    RecordingNotifier();
    ~RecordingNotifier() override;

    void post(const Platform::DesktopNotification &notification) override;

    QList<Platform::DesktopNotification> posted;
};
