#pragma once

#include "core/SettingsKeyTable.h"

#include <QRect>
#include <QString>

class SettingsAccess;

// Applies settings text to settings: empty text sets the factory defaults, any other text is
// read line by line, each line overriding what an earlier one set.
class SettingsReader
{
public:
    // What the window does after the last line with what the text asked for.
    struct Result
    {
        bool windowPositionMarked = false; // a valid WindowPosition line was read
        QRect windowPosition;              // its frame (left, top, width, height)
        int linesApplied = 0;              // lines whose key was known
    };

    // A trace index above this is refused: filling the sets before it would exhaust memory.
    static constexpr int maxTraceIndex = 1023;

    // The whole run: factory defaults for empty text, else each line; then the forwarding
    // lists are brought in line. The window's own work after the last line (view, mode,
    // fonts, timer, toolbar, keep-on-top, position) is left to the caller.
    static Result apply(const QString &text, SettingsAccess &settings,
                        const SettingsKeyTable &table = SettingsKeyTable::program());

    // Every factory default except the five keys that empty text leaves alone.
    static void applyFactoryDefaults(SettingsAccess &settings,
                                     const SettingsKeyTable &table = SettingsKeyTable::program());

    // One key and its trimmed value; returns false for a key no table knows.
    static bool applyValue(const QString &key, const QString &value, SettingsAccess &settings,
                           Result &result,
                           const SettingsKeyTable &table = SettingsKeyTable::program());

    // Whether a value set by automation is one the key can take: it reads whole in the key's
    // form (a number in any form the settings text reads, "&h" hexadecimal too; a known word,
    // "true" or "false", hex digits, four numbers for a frame, a trace index...) and passes the
    // key's own check (an encoding of the table, a capture folder or font that exists). Numbers
    // beyond a key's limits are taken: they are held to them. Settings text itself is read
    // leniently, by applyValue.
    static bool accepts(const SettingKey &key, const QString &value,
                        const SettingsAccess &settings);

    // Forwarding rules whose source letters do not match the rules in number become
    // "R" (received) to "T" (transmit through the target), both lists resized to the rules.
    static void alignForwardingLists(SettingsAccess &settings);

    // The hex list's two column widths for a list width in pixels and its column-widths text.
    static QPair<double, double> hexColumnWidths(double listWidth, const QString &widthsText);
};
