/*
 * Turns a keyword rule into one line of text and back. Writing joins the fields as Key=Value
 * items; reading splits the line at TABs and hands each item to applyItem(), which sets the
 * matching field or reports a bad colour. Both directions must agree on the key names and on the
 * colour form, which stores transparency where QColor holds alpha (255 minus transparency).
 */
#include "KeywordFormatSet.h"

#include <QStringList>

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool boolFromText(const QString &value)
{
    // Any other value reads as false, so 1 or an empty value turns the option off; letter case and
    // surrounding spaces do not matter.
    return value.trimmed().compare(u"True", Qt::CaseInsensitive) == 0;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    // Setting bit 0x20 folds A-F onto a-f: 'C' (0x43) becomes 0x63 and gives 12.
    if ((u | 0x20) >= 'a' && (u | 0x20) <= 'f')
        return (u | 0x20) - 'a' + 10;
    return -1;
}

// Hex digits from the start of text up to the first other character; at most maxDigits.
QString hexRun(QStringView text, int maxDigits)
{
    qsizetype n = 0;
    while (n < text.size() && n < maxDigits && hexDigit(text[n]) >= 0)
        ++n;
    return text.first(n).toString();
}

// A colour value as a 32-bit number: transparency, red, green, blue.
QColor colorFromValue(quint32 value)
{
    const int transparency = int(value >> 24);
    return QColor(int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff),
                  255 - transparency);
}

} // namespace

QString KeywordFormatSet::colorToText(const QColor &color)
{
    const quint32 value = (quint32(255 - color.alpha()) << 24) | (quint32(color.red()) << 16) |
                          (quint32(color.green()) << 8) | quint32(color.blue());
    // Padding to eight digits keeps the transparency byte in place: opaque red gives &h00FF0000.
    return "&h" + QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<QColor> KeywordFormatSet::colorFromText(const QString &text)
{
    const QStringView prefix = QStringView(text).left(2);
    const QStringView digits = QStringView(text).mid(2);
    if (prefix.compare(u"&h", Qt::CaseInsensitive) == 0) {
        quint32 value = 0; // more than eight digits keep the low 32 bits
        // Digits fill from the right, so a short form reads as a plain number: &hFF is opaque
        // blue, and &h alone is opaque black.
        for (const QChar c : hexRun(digits, int(digits.size())))
            value = (value << 4) | quint32(hexDigit(c));
        return colorFromValue(value);
    }
    if (prefix.compare(u"&c", Qt::CaseInsensitive) == 0) {
        // Here missing digits become zeros on the right: &cFF reads as FF0000, red. Transparency
        // needs all eight digits: &c00FF0080 gives 128, so alpha is 127.
        const QString run = hexRun(digits, 8).leftJustified(6, u'0');
        const auto pair = [&run](int i) { return run.mid(i, 2).toInt(nullptr, 16); };
        const int transparency = run.size() >= 8 ? pair(6) : 0;
        return QColor(pair(0), pair(2), pair(4), 255 - transparency);
    }
    return std::nullopt;
}

QString KeywordFormatSet::ToString() const
{
    const QStringList items{"Text=" + Text,
                            "Color=" + colorToText(TextColor),
                            "Bold=" + boolText(Bold),
                            "Italic=" + boolText(Italic),
                            "Underline=" + boolText(Underline),
                            "FormatLine=" + boolText(FormatLine),
                            "CaseSensitive=" + boolText(CaseSensitive)};
    return items.join(u'\t');
}

bool KeywordFormatSet::applyItem(const QString &key, const QString &value, QString *error)
{
    const auto is = [&key](const char16_t *name) {
        return key.compare(QStringView(name), Qt::CaseInsensitive) == 0;
    };
    if (is(u"Text")) {
        Text = value;
    } else if (is(u"Color")) {
        const std::optional<QColor> color = colorFromText(value);
        if (!color) {
            if (error)
                *error = value + " is not a valid color value. Be sure to use the &h, or &c, "
                                 "prefix.";
            return false;
        }
        TextColor = *color;
    } else if (is(u"Bold")) {
        Bold = boolFromText(value);
    } else if (is(u"Italic")) {
        Italic = boolFromText(value);
    } else if (is(u"Underline")) {
        Underline = boolFromText(value);
    } else if (is(u"FormatLine")) {
        FormatLine = boolFromText(value);
    } else if (is(u"CaseSensitive")) {
        CaseSensitive = boolFromText(value);
    }
    // Unknown keys end here too and count as success, so a line with extra items still loads.
    return true;
}

bool KeywordFormatSet::FromString(const QString &textForm, QString *error)
{
    if (textForm.isEmpty())
        return true;
    for (const QStringView item : QStringView(textForm).split(u'\t')) {
        // Splits at the first equals sign, so Text=a=b keeps a=b as its value.
        const qsizetype equals = item.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = item.first(equals).toString();
        if (!applyItem(key, item.sliced(equals + 1).toString(), error))
            return false;
    }
    return true;
}

std::optional<KeywordFormatSet> KeywordFormatSet::create(const QString &textForm, QString *error)
{
    // Starts from the defaults; a rule that fails halfway is dropped, not handed out partly
    // filled.
    KeywordFormatSet rule;
    if (!rule.FromString(textForm, error))
        return std::nullopt;
    return rule;
}
