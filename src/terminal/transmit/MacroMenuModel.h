#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The dynamic part of a window's Macros menu (after "Manage Macros..." and the separator).
struct MacroMenuItem
{
    enum class Kind { Placeholder, Abort, Macro };

    Kind kind = Kind::Macro;
    QString caption;
    QString macro; // Macro: the macro text to run; its label is the caption
    bool enabled = false;
    QString shortcut; // e.g. "F1", "ALT-SHIFT-F3", "CMD-ALT-4"; empty for none
};

class MacroMenuModel
{
public:
    // useFkeys and disableShortCuts are the two preferences; shortcutsAllowed is what the caller
    // passes for this menu.
    static QList<MacroMenuItem> build(const QStringList &txMacros, bool portOpen, bool macroRunning,
                                      bool shortcutsAllowed, bool useFkeys, bool disableShortCuts);

    // A label over 40 characters shows its first 20, "..." and its last 20.
    static QString caption(const QString &label);
    // The written shortcut ("CMD-ALT-4"); the menu code maps it to this platform's keys as it
    // maps every menu shortcut (MenuShortcut::toKeySequence).
    static QString shortcutText(int index, bool useFkeys, bool disableShortCuts);
};
