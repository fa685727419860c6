/*
 * Answers with the override while one is set, even one that holds no modifiers, and otherwise with
 * what Qt reads now.
 */
#include "platform/KeyboardState.h"

#include <QGuiApplication>

namespace Platform {

namespace {
std::optional<Qt::KeyboardModifiers> s_override;
}

Qt::KeyboardModifiers queryKeyboardModifiers()
{
    if (s_override)
        return *s_override;
    return QGuiApplication::queryKeyboardModifiers();
}

void overrideKeyboardModifiers(std::optional<Qt::KeyboardModifiers> modifiers)
{
    s_override = modifiers;
}

} // namespace Platform
