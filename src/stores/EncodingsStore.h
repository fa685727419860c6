#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QTextCodec;

// The table of named text encodings that settings name (PlainTextEncoding) and the options
// dialog lists. Each name maps to the codec of this machine that reads it; a name the machine
// has no codec for stays in the table, is reported unavailable and reads as the first entry.
class EncodingsStore
{
public:
    EncodingsStore();

    // Every name, in the table's order.
    QStringList Names() const;
    // The index of a name, letter case ignored; 0 when the table does not hold it.
    int GetIndexFromName(const QString &name) const;
    // The codec of a name; an unknown or unavailable name gives the first entry's codec.
    QTextCodec *GetEncodingFromName(const QString &name) const;
    // Whether this machine has a codec for the name.
    bool isAvailable(const QString &name) const;
    // Whether the table holds the name, letter case ignored, codec or not.
    static bool knows(const QString &name);

private:
    struct Entry
    {
        QString name;
        QTextCodec *codec = nullptr;
    };
    QList<Entry> mEntries;
};
