#pragma once

#include <QByteArrayView>
#include <QChar>
#include <QString>

// The searches of the data views, letter case ignored. The plain view searches its text and
// wraps to the start once; the hex view searches the received bytes, either as the characters
// its text column shows or as hex digits, and never wraps.
class TextSearch
{
public:
    struct Result
    {
        bool found = false;
        qsizetype first = -1; // the match's first character or byte
        qsizetype count = 0;  // characters or bytes the match covers
        qsizetype findPos = 0;
    };

    // From findPos on, then once more from the start when findPos was past 0.
    static Result plain(const QString &text, const QString &pattern, qsizetype findPos);

    // Format 0: the characters of the text column, one per byte (bytes below 32 show as the
    // placeholder). Format 1: hex digits, blanks ignored, matched only from a byte's first digit;
    // an odd last digit matches the first digit of one more byte. findPos becomes the match's
    // last byte.
    static Result hex(QByteArrayView data, const QString &pattern, int format, qsizetype findPos,
                      QChar placeholder);

private:
    static Result hexDigits(QByteArrayView data, const QString &pattern, qsizetype from);
    static Result textColumn(QByteArrayView data, const QString &pattern, qsizetype from,
                             QChar placeholder);
};
