#pragma once

#include <Qt>

// The modifier keys that the transmit rules look at. Option is the Alt key on this platform.
struct KeyModifiers
{
    bool control = false;
    bool shift = false;
    bool option = false;

    static KeyModifiers fromQt(Qt::KeyboardModifiers modifiers)
    {
        return {modifiers.testFlag(Qt::ControlModifier), modifiers.testFlag(Qt::ShiftModifier),
                modifiers.testFlag(Qt::AltModifier)};
    }
};
