/*
 * Decides whether a key may act on a number or hex field: the character is tested first and then,
 * when a limit is on, the text the key would leave is worked out and measured. textAfterKey
 * predicts that text, and leadingNumber turns it into a value for the range test. No state is
 * kept, so the caller must pass the text and selection as they stand before the key acts.
 */
#include "FieldKeyFilter.h"

#include "KeyText.h"

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return isDigit(c) || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

bool isMovingOrDeleting(QChar c)
{
    return c == KeyText::Backspace || c == KeyText::End || c == KeyText::Home ||
           c == KeyText::Delete || c == KeyText::Left || c == KeyText::Right || c == KeyText::Tab;
}

bool passesNumberCharacterTest(const FieldKeyFilter::NumberRules &rules, QChar c,
                               const QString &text, int selStart)
{
    const bool hasMinus = text.contains(QLatin1Char('-'));
    // A digit at position 0 would land before the minus: "3" typed in front of "-5" would give
    // "3-5".
    if (isDigit(c))
        return selStart > 0 || !hasMinus;
    if (c == QLatin1Char('.'))
        return rules.allowDecimals && !text.contains(QLatin1Char('.'));
    if (c == QLatin1Char('-'))
        return selStart == 0 && !hasMinus;
    return isMovingOrDeleting(c);
}

bool outOfRange(const FieldKeyFilter::NumberRules &rules, QChar c, const QString &text,
                int selStart, int selLength)
{
    // "-" alone reads as 0, which could pass the range test, so the sign is refused here when no
    // negative value is allowed.
    if (c == QLatin1Char('-') && rules.minVal >= 0)
        return true;
    const double value =
        FieldKeyFilter::leadingNumber(FieldKeyFilter::textAfterKey(c, text, selStart, selLength));
    // With maxVal 255 and the text "25", a "6" at the end gives 256 and is refused, while a "5"
    // gives 255 and passes.
    return value < rules.minVal || value > rules.maxVal;
}

} // namespace

QString FieldKeyFilter::textAfterKey(const QString &key, const QString &text, int selStart,
                                     int selLength)
{
    QString result = text;
    selStart = qBound(0, selStart, int(text.size()));
    // A selection goes first whatever the key. With "1234", selStart 1 and selLength 2, Backspace
    // leaves "14" and "9" gives "194".
    if (selLength > 0) {
        result.remove(selStart, selLength);
    } else if (key == QString(KeyText::Backspace)) {
        if (selStart > 0)
            result.remove(selStart - 1, 1);
        return result;
    } else if (key == QString(KeyText::Delete)) {
        if (selStart < result.size())
            result.remove(selStart, 1);
        return result;
    }
    if (key != QString(KeyText::Backspace) && key != QString(KeyText::Delete))
        result.insert(selStart, key);
    return result;
}

double FieldKeyFilter::leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        ++i;
    const int digitsStart = i;
    while (i < t.size() && isDigit(t[i]))
        ++i;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        while (i < t.size() && isDigit(t[i]))
            ++i;
    }
    // No digit was found, as in "-", "." or "-.".
    if (i == digitsStart || (i == digitsStart + 1 && t[digitsStart] == QLatin1Char('.')))
        return 0;
    int end = i;
    // An exponent counts only with a digit after it: "2e3" gives 2000, while "2e+" is cut back to
    // "2".
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        int j = i + 1;
        if (j < t.size() && (t[j] == QLatin1Char('-') || t[j] == QLatin1Char('+')))
            ++j;
        if (j < t.size() && isDigit(t[j])) {
            while (j < t.size() && isDigit(t[j]))
                ++j;
            end = j;
        }
    }
    return t.left(end).toDouble();
}

// Stricter than leadingNumber: "12abc" reads as 12 there but fails here, and so does an empty
// text.
bool FieldKeyFilter::isNumericText(const QString &text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

bool FieldKeyFilter::isHexText(const QString &text)
{
    for (QChar c : text) {
        if (!isHexDigit(c) && c != QLatin1Char(' '))
            return false;
    }
    return true;
}

bool FieldKeyFilter::refusesNumberKey(const NumberRules &rules, const QString &key,
                                      const QString &text, int selStart, int selLength)
{
    if (key.size() != 1)
        return true;
    const QChar c = key.front();
    if (c == KeyText::Return || c == KeyText::Enter || c == KeyText::Escape)
        return false;
    if (!passesNumberCharacterTest(rules, c, text, selStart))
        return true;
    // Moving keys must skip the range test, since textAfterKey would insert their characters as if
    // typed.
    const bool rangeChecked =
        isDigit(c) || c == QLatin1Char('-') || c == KeyText::Backspace || c == KeyText::Delete;
    return rules.limitRange && rangeChecked && outOfRange(rules, c, text, selStart, selLength);
}

bool FieldKeyFilter::refusesHexKey(const HexRules &rules, const QString &key, const QString &text,
                                   int selStart, int selLength)
{
    if (key.size() != 1)
        return true;
    const QChar c = key.front();
    const bool inserting = isHexDigit(c) || c == QLatin1Char(' ');
    if (!inserting && !isMovingOrDeleting(c))
        return true;
    const bool counted = inserting || c == KeyText::Backspace || c == KeyText::Delete;
    if (!rules.limitDigits || !counted)
        return false;
    // Spaces are not counted: with maxDigits 4, "12 34" still takes another space but refuses a
    // fifth digit.
    QString after = textAfterKey(key, text, selStart, selLength);
    after.remove(QLatin1Char(' '));
    return after.size() > rules.maxDigits;
}
