#pragma once

#include <QKeySequence>
#include <QString>

// Shortcut texts of the menus ("Cmd+Shift+S", "CMD-SHIFT-M", "ALT-SHIFT-F3") turned into key
// sequences. Cmd never becomes plain Ctrl: a Ctrl+letter typed into a data view must reach the
// device as a control code, so every Cmd shortcut carries Ctrl with at least one more modifier.
namespace MenuShortcut {

struct Modifiers
{
    bool cmd = false;
    bool shift = false;
    bool option = false;
    bool control = false;
};

// The Qt modifiers that stand for a set of written modifiers.
Qt::KeyboardModifiers mapModifiers(const Modifiers &written);
// The key sequence of a shortcut text; empty for an empty or unreadable text.
QKeySequence toKeySequence(const QString &text);

} // namespace MenuShortcut
