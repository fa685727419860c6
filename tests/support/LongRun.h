#pragma once

#include <QByteArray>

// Letters and digits without a line break: one word, which wrapping may break only where a row is
// full. No character is the same as the one 4096 places before it, so that a piece of a long line
// shown or read back out of place shows.
inline QByteArray longRun(qsizetype length)
{
    static const QByteArray letters(
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    QByteArray run(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        run[i] = letters[(i * 7 + i / 89) % letters.size()];
    return run;
}
