/*
 * Handles the text of a send field that can be shown as plain text or as hex pairs. Key presses
 * are sorted into send, switch format, pass on or swallow; hex input is regrouped into pairs with
 * the caret moved along; and a format switch converts both text and caret. For sending, the text
 * runs through the Enter-key emulation, is decoded if it is hex, and then gets its termination.
 */
#include "SendStringEntry.h"

namespace SendStringEntry {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Any other character counts as 0, so validity has to be asked of isHexDigit.
    return 0;
}

// Bytes as upper-case hex pairs joined by single spaces (the application's hex text form).
QByteArray hexText(const QByteArray &bytes)
{
    return bytes.toHex(' ').toUpper();
}

// Hex text back to bytes: spaces dropped, each pair one byte, a last single digit one byte.
QByteArray hexBytes(const QByteArray &text)
{
    QByteArray digits = text;
    digits.replace(' ', QByteArray());
    QByteArray out;
    out.reserve(digits.size() / 2 + 1);
    // "41 4" gives the bytes 0x41 and 0x04.
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        if (i + 1 < digits.size())
            out.append(char(hexValue(digits[i]) * 16 + hexValue(digits[i + 1])));
        else
            out.append(char(hexValue(digits[i])));
    }
    return out;
}

bool isReturnOrEnter(const QByteArray &key)
{
    return key == "\r" || key == "\x03";
}

} // namespace

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    // ASCII alone counts, so an accepted character can be narrowed to char without loss.
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

bool hexKeyAccepted(const QByteArray &key)
{
    if (key.size() != 1)
        return false;
    const char c = key.at(0);
    return isHexDigit(QLatin1Char(c)) || c == ' ' || c == 8 || (c >= 28 && c <= 31);
}

KeyAction keyAction(const QByteArray &key, KeyModifiers modifiers, bool hexFormat)
{
    // Shift is tested first, so Shift and Option together send. In hex format, Return without a
    // modifier falls through and is swallowed.
    if (isReturnOrEnter(key) && modifiers.shift)
        return KeyAction::Send;
    if (isReturnOrEnter(key) && modifiers.option)
        return KeyAction::SwitchFormat;
    // Ctrl+key are the text area's editing shortcuts (copy, paste, undo): never filtered.
    if (!hexFormat || modifiers.control || hexKeyAccepted(key))
        return KeyAction::Pass;
    return KeyAction::Swallow;
}

// "41f" with the caret at 3 becomes "41 F" with the caret at 4. Running it again changes nothing:
// the inserted space moves the caret on, and the old space, which is dropped, moves it back.
EditState regroupHex(const QString &text, int caret)
{
    const QString t = text.trimmed();
    EditState out;
    int p = caret;
    int digits = 0;
    for (int j = 0; j < t.size(); ++j) {
        const QChar c = t.at(j);
        if (isHexDigit(c)) {
            out.text.append(c.toUpper());
            ++digits;
            // No space follows the last character, so a finished pair does not end in a blank.
            if (digits % 2 == 0 && j < t.size() - 1) {
                out.text.append(QLatin1Char(' '));
                if (j < p)
                    ++p;
            }
        } else if (c == QLatin1Char(' ') && j < p) {
            --p;
        }
    }
    out.caret = qBound(0, p, int(out.text.size()));
    return out;
}

QByteArray GetSendData(const QString &text, const EnterKeySettings &enter, KeyModifiers modifiers)
{
    return EnterKeyEmulation::EmulateEnterKey(text.toUtf8(), enter, modifiers);
}

EditState switchToHex(const QByteArray &data, int caret)
{
    EditState out;
    out.text = QString::fromLatin1(hexText(data));
    // A byte takes three characters with its space, so caret 1 in "Hi" becomes 3 in "48 69". The
    // end is a special case: 3 * 2 would be 6, but the text has 5 characters.
    out.caret = caret == data.size() ? int(out.text.size()) : 3 * caret;
    out.caret = qBound(0, out.caret, int(out.text.size()));
    return out;
}

EditState switchToPlain(const QByteArray &data, int caret)
{
    EditState out;
    out.text = QString::fromUtf8(hexBytes(data));
    out.caret = caret == data.size() ? int(out.text.size()) : caret / 3;
    out.caret = qBound(0, out.caret, int(out.text.size()));
    return out;
}

QByteArray sendBytes(const QString &text, bool hexFormat, const EnterKeySettings &enter,
                     KeyModifiers modifiers, bool terminate, const QByteArray &terminationString)
{
    QByteArray data = GetSendData(text, enter, modifiers);
    if (hexFormat)
        data = hexBytes(data);
    // Added after decoding, so the termination is sent as given and not read as hex digits.
    if (terminate)
        data += terminationString;
    return data;
}

} // namespace SendStringEntry
