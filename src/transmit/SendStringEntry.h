#pragma once

#include "EnterKeyEmulation.h"
#include "KeyModifiers.h"

#include <QByteArray>
#include <QString>

// The text rules of the send-string window: plain or hex entry, hex regrouping, the conversion
// when the format is switched, and the bytes a send hands to the terminal.
namespace SendStringEntry {

struct EditState
{
    QString text;
    int caret = 0;
    friend bool operator==(const EditState &a, const EditState &b)
    {
        return a.text == b.text && a.caret == b.caret;
    }
};

enum class KeyAction {
    Pass,         // the text area handles the key as usual
    Swallow,      // consumed, no effect (a key not allowed in hex format)
    Send,         // Shift+Return or Shift+Enter: press "Send"
    SwitchFormat, // Option+Return or Option+Enter: select the other format
};

bool isHexDigit(QChar c);
// The 22 keys of hex format: hex digits, space, Backspace and the four arrows.
bool hexKeyAccepted(const QByteArray &key);
KeyAction keyAction(const QByteArray &key, KeyModifiers modifiers, bool hexFormat);

// Hex text as upper-case digit pairs separated by one space; everything else dropped; the caret
// keeps its place among the digits.
EditState regroupHex(const QString &text, int caret);

// The window's text as it is sent or converted: its line ends replaced by the Enter sequence.
QByteArray GetSendData(const QString &text, const EnterKeySettings &enter, KeyModifiers modifiers);
// Format switch: data is GetSendData of the current text, caret the current caret.
EditState switchToHex(const QByteArray &data, int caret);
EditState switchToPlain(const QByteArray &data, int caret);

// The bytes the Send button hands to the terminal's send path.
QByteArray sendBytes(const QString &text, bool hexFormat, const EnterKeySettings &enter,
                     KeyModifiers modifiers, bool terminate, const QByteArray &terminationString);

} // namespace SendStringEntry
