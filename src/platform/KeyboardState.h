#pragma once

#include <Qt>

#include <optional>

namespace Platform {

// The modifier keys held right now (Shift at start offers to reset the preferences).
Qt::KeyboardModifiers queryKeyboardModifiers();

// Tests pretend keys are held; std::nullopt asks the keyboard again.
void overrideKeyboardModifiers(std::optional<Qt::KeyboardModifiers> modifiers);

} // namespace Platform
