#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Text rules shared by the transmit path: comparisons there ignore the case of ASCII letters only,
// and numbers in macro tags are read leniently (leading number, anything else counts as 0).
namespace TxText {

char asciiLower(char c);
bool equalsIgnoreAsciiCase(QByteArrayView a, QByteArrayView b);
bool textEqualsIgnoreAsciiCase(const QString &a, const QString &b);
bool startsWithIgnoreAsciiCase(QByteArrayView text, QByteArrayView prefix);
qsizetype indexOfIgnoreAsciiCase(QByteArrayView text, QByteArrayView needle, qsizetype from = 0);
// The leading decimal number of text (optional sign, digits, optional fraction); 0 when none.
double leadingNumber(QByteArrayView text);

} // namespace TxText
