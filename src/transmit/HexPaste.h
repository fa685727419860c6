#pragma once

#include <QByteArray>
#include <QString>

// What a paste into the hex view sends. Hex digit pairs (separated by any white space) are sent
// as the bytes they spell; an odd number of digits is sent as the text itself, and so is ordinary
// text. Text written as hex pairs that holds a character that is no hex digit ("41 4G") is
// refused, so that no garbage bytes reach the device.
struct HexPaste
{
    enum class Kind { Nothing, Bytes, Text, Refused };

    Kind kind = Kind::Nothing;
    QByteArray bytes; // Bytes: the decoded bytes; Text: the clipboard text as UTF-8

    static HexPaste decode(const QString &clipboardText);
    // A paste into the window: hex decoding in the hex view, the text as UTF-8 in the others.
    static HexPaste forView(const QString &clipboardText, bool hexView);
};
