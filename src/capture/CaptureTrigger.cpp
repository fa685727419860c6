/*
 * Cuts a single chunk at a trigger text and tells the caller whether to start or stop; nothing is
 * kept between calls.
 */
#include "capture/CaptureTrigger.h"

CaptureTrigger::Cut CaptureTrigger::apply(const QByteArray &chunk, bool captureEnabled,
                                          const Settings &settings)
{
    if (captureEnabled) {
        const QByteArray &stop = settings.CaptureStopTrigger;
        const qsizetype at = stop.isEmpty() ? -1 : chunk.indexOf(stop);
        if (settings.CaptureStopTriggerEnable && at >= 0)
            return {chunk.left(at), Action::Stop};
        return {chunk, Action::None};
    }
    const QByteArray &start = settings.CaptureStartTrigger;
    // With the start trigger "GO", the chunk "xxGOabc" has its match at 2 and leaves "abc" from 4
    // on.
    const qsizetype at = start.isEmpty() ? -1 : chunk.indexOf(start);
    if (settings.CaptureStartTriggerEnable && at >= 0)
        return {chunk.mid(at + start.size()), Action::Start};
    return {chunk, Action::None};
}
