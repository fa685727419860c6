#pragma once

#include <QByteArray>

// The start and stop triggers of a capture: texts looked for in one chunk at a time, byte for
// byte. A stop trigger keeps what came before it; a start trigger keeps what follows it.
class CaptureTrigger
{
public:
    struct Settings
    {
        bool CaptureStartTriggerEnable = false;
        QByteArray CaptureStartTrigger;
        bool CaptureStopTriggerEnable = false;
        QByteArray CaptureStopTrigger;
    };
    enum class Action { None, Start, Stop };
    struct Cut
    {
        QByteArray data; // what is left to capture of the chunk
        Action action = Action::None;
    };

    // The stop trigger is looked for while a capture is enabled, the start trigger while it is
    // not; only the first occurrence counts, and an empty trigger text matches nothing.
    static Cut apply(const QByteArray &chunk, bool captureEnabled, const Settings &settings);
};
