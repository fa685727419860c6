/*
 * Holds the send-string window's text rules as functions without state. keyAction() decides what a
 * key press does, regroupHex() tidies hex text after an edit, and the two switch functions convert
 * text and caret between formats. sendBytes() produces the final bytes: Enter emulation first,
 * then hex decoding, then the termination string.
 */
#include "SendStringEntry.h"

#include "common/HexText.h"

namespace SendStringEntry {

namespace {

bool isReturnOrEnter(const QByteArray &key)
{
    return key == "\r" || key == "\x03";
}

} // namespace

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

bool hexKeyAccepted(const QByteArray &key)
{
    // Keys that arrive as several bytes, or as none, are refused.
    if (key.size() != 1)
        return false;
    const char c = key.at(0);
    return isHexDigit(QLatin1Char(c)) || c == ' ' || c == 8 || (c >= 28 && c <= 31);
}

KeyAction keyAction(const QByteArray &key, KeyModifiers modifiers, bool hexFormat)
{
    // Tested before the hex filter, which would otherwise swallow Return and Enter. With Shift and
    // Option both held, Shift wins.
    if (isReturnOrEnter(key) && modifiers.shift)
        return KeyAction::Send;
    if (isReturnOrEnter(key) && modifiers.option)
        return KeyAction::SwitchFormat;
    // Ctrl+key are the text area's editing shortcuts (copy, paste, undo): never filtered.
    if (!hexFormat || modifiers.control || hexKeyAccepted(key))
        return KeyAction::Pass;
    return KeyAction::Swallow;
}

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
            // No space follows a pair that ends the text. For "4a6" with the caret at 3, the space
            // added after "4A" moves the caret to 4, giving "4A 6".
            if (digits % 2 == 0 && j < t.size() - 1) {
                out.text.append(QLatin1Char(' '));
                if (j < p)
                    ++p;
            }
        } else if (c == QLatin1Char(' ') && j < p) {
            // Old spaces are not copied, so one before the caret takes back a position. Regrouping
            // "4A 6" with the caret at 4 therefore changes nothing.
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
    out.text = HexText::hexadecimal(data);
    // Each byte takes three places, two digits and a space, so caret 2 of 5 bytes moves to 6. A
    // caret at the end stays at the end.
    out.caret = caret == data.size() ? int(out.text.size()) : 3 * caret;
    out.caret = qBound(0, out.caret, int(out.text.size()));
    return out;
}

EditState switchToPlain(const QByteArray &data, int caret)
{
    EditState out;
    out.text = QString::fromUtf8(HexText::plain(QString::fromLatin1(data)));
    // The reverse mapping rounds down: caret 7 lies in the third group and lands before byte 2.
    out.caret = caret == data.size() ? int(out.text.size()) : caret / 3;
    out.caret = qBound(0, out.caret, int(out.text.size()));
    return out;
}

QByteArray sendBytes(const QString &text, bool hexFormat, const EnterKeySettings &enter,
                     KeyModifiers modifiers, bool terminate, const QByteArray &terminationString)
{
    QByteArray data = GetSendData(text, enter, modifiers);
    if (hexFormat)
        data = HexText::plain(QString::fromLatin1(data));
    // Appended after decoding, so the termination string is never read as hex digits.
    if (terminate)
        data += terminationString;
    return data;
}

} // namespace SendStringEntry
