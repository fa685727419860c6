#include "MacroEscapes.h"

#include <QList>

namespace MacroEscapes {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isOctal(char c)
{
    return c >= '0' && c <= '7';
}

char singleLetter(char c)
{
    switch (c) {
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 't':
        return '\t';
    case 'n':
        return '\n';
    case 'v':
        return '\v';
    case 'f':
        return '\f';
    case 'r':
        return '\r';
    default:
        return 0;
    }
}

// An escaped backslash never combines with its neighbours, so the text is cut there and each
// piece is expanded on its own; this needs no placeholder that could collide with the data.
QList<QByteArray> splitAtEscapedBackslashes(const QByteArray &text)
{
    QList<QByteArray> pieces(1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            pieces.append(QByteArray());
            ++i;
        } else {
            pieces.last().append(text[i]);
        }
    }
    return pieces;
}

QByteArray expandSingleLetters(const QByteArray &in)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char code = (in[i] == '\\' && i + 1 < in.size()) ? singleLetter(in[i + 1]) : 0;
        if (code) {
            out.append(code);
            ++i;
        } else {
            out.append(in[i]);
        }
    }
    return out;
}

// Each pass looks for its escapes in the text the previous pass left and does not re-read its
// own output, so \x5cn stays a backslash and "n" while \x5c101 still becomes "A".
QByteArray expandHex(const QByteArray &in)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 3 < in.size() && in[i + 1] == 'x' && hexValue(in[i + 2]) >= 0 &&
            hexValue(in[i + 3]) >= 0) {
            out.append(char(hexValue(in[i + 2]) * 16 + hexValue(in[i + 3])));
            i += 3;
        } else {
            out.append(in[i]);
        }
    }
    return out;
}

QByteArray expandOctal(const QByteArray &in)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 3 < in.size() && isOctal(in[i + 1]) && isOctal(in[i + 2]) &&
            isOctal(in[i + 3])) {
            const int value = (in[i + 1] - '0') * 64 + (in[i + 2] - '0') * 8 + (in[i + 3] - '0');
            out.append(char(value % 256));
            i += 3;
        } else {
            out.append(in[i]);
        }
    }
    return out;
}

} // namespace

QByteArray expand(const QByteArray &text)
{
    QList<QByteArray> pieces = splitAtEscapedBackslashes(text);
    for (QByteArray &piece : pieces)
        piece = expandOctal(expandHex(expandSingleLetters(piece)));
    return pieces.join('\\');
}

} // namespace MacroEscapes
