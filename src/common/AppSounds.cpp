/*
 * Gives each sound a function-local slot bound to its file name, constructed on that function's
 * first call.
 */
#include "AppSounds.h"

#include "SoundSlot.h"

SoundRef SendTextDone()
{
    static SoundSlot slot(QStringLiteral("SendTextDone.wav"));
    return slot.get();
}

SoundRef TerminalBeep()
{
    static SoundSlot slot(QStringLiteral("TerminalBeep.wav"));
    return slot.get();
}

SoundRef telemetry()
{
    static SoundSlot slot(QStringLiteral("telemetry.wav"));
    return slot.get();
}
