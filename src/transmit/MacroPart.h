#pragma once

#include <QByteArray>

// One piece of a macro after its text has been cut at the tags. A text piece holds the bytes to
// send with backslash escapes not yet expanded; the other kinds hold the tag's argument.
class MacroPart
{
public:
    enum class Types : qint64 { Text = 0, Delay = 1, RTS = 2, DTR = 3, Break = 4 };

    MacroPart() = default;
    MacroPart(Types type, const QByteArray &value);

    Types Type() const { return mType; }
    void setType(Types type) { mType = type; }
    QByteArray Value() const { return mValue; }
    void setValue(const QByteArray &value) { mValue = value; }

    friend bool operator==(const MacroPart &a, const MacroPart &b)
    {
        return a.mType == b.mType && a.mValue == b.mValue;
    }

private:
    Types mType = Types::Text;
    QByteArray mValue;
};
