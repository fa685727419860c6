#pragma once

#include <QColor>
#include <QString>

#include <optional>

// One keyword highlighting rule of a terminal window, with the one-line text form in which
// settings files keep it: seven "Key=Value" items joined by TAB.
class KeywordFormatSet
{
public:
    QString Text;
    QColor TextColor = QColor(0, 0, 0);
    bool Bold = false;
    bool Underline = false;
    bool Italic = false;
    bool FormatLine = false; // style from the match to the end of its line
    bool CaseSensitive = false;

    KeywordFormatSet() = default;

    // A rule read from its text form; none when the form holds a bad colour, with the
    // message in *error. An empty text gives a blank rule.
    static std::optional<KeywordFormatSet> create(const QString &textForm,
                                                  QString *error = nullptr);

    QString ToString() const;

    // Reads a text form into this rule; keys that do not occur keep their values. A bad colour
    // stops the reading at that item (the items before it stay applied) and returns false.
    bool FromString(const QString &textForm, QString *error = nullptr);

    // The colour text form: "&h" and eight hex digits, transparency (0 = opaque), red, green,
    // blue; and its reading, which also takes "&c" and RRGGBB with optional transparency.
    static QString colorToText(const QColor &color);
    static std::optional<QColor> colorFromText(const QString &text);

    bool operator==(const KeywordFormatSet &) const = default;

private:
    bool applyItem(const QString &key, const QString &value, QString *error);
};
