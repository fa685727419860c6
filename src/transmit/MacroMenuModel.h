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
    // passes for this menu. first and count choose the macros to make items for (all by
    // default); the placeholder and the abort item come only with the first macro.
    static QList<MacroMenuItem> build(const QStringList &txMacros, bool portOpen, bool macroRunning,
                                      bool shortcutsAllowed, bool useFkeys, bool disableShortCuts,
                                      qsizetype first = 0, qsizetype count = -1);

    // A menu lists at most this many macros; the rest go into submenus of as many each, filled
    // when they open, so that a long list builds in time linear in its length.
    static constexpr qsizetype macrosPerMenu = 1000;
    // The caption of the submenu for the macros from first (counted from 0) on.
    static QString submenuCaption(qsizetype first, qsizetype count);

    // A label over 40 characters shows its first 20, "..." and its last 20.
    static QString caption(const QString &label);
    // The written shortcut ("CMD-ALT-4"); the menu code maps it to this platform's keys as it
    // maps every menu shortcut (MenuShortcut::toKeySequence).
    static QString shortcutText(int index, bool useFkeys, bool disableShortCuts);
};
