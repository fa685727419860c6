/*
 * Checks the App functions that turn bytes into hex text, hex text into bytes, and a word into a
 * boolean. Each table pairs an input with the exact result expected. One further test sends every
 * byte value through hexadecimal and back through plain, so the two must stay inverse.
 */
#include "app/App.h"

#include <gtest/gtest.h>

TEST(Hexadecimal, Table)
{
    const QList<QPair<QByteArray, QString>> cases = {
        {QByteArray("\x0D\x0A\xFF"), "0D 0A FF"},
        {QByteArray(), ""},
        {QByteArray("\x00", 1), "00"},
        {QByteArray("\xC3\xA9"), "C3 A9"}, // one two-byte character gives two pairs
        {QByteArray("Az\x7F\x80"), "41 7A 7F 80"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(App::hexadecimal(c.first), c.second) << c.second.toStdString();
    EXPECT_EQ(App::hexadecimal(QByteArray(100, '\x10')).size(), 3 * 100 - 1);
}

TEST(Plain, Table)
{
    // Spaces drop out before the text is cut into pairs, but a tab keeps its place: 0D, tab, 0A
    // splits into 0D, tab-0 and A, which gives 0D 00 0A. A pair counts up to its first bad digit,
    // so 1G gives 01 and G1 gives 00.
    const QList<QPair<QString, QByteArray>> cases = {
        {"0D 0A", QByteArray("\x0D\x0A")},
        {"0d0a", QByteArray("\x0D\x0A")},
        {"ABC", QByteArray("\xAB\x0C")},
        {"1G", QByteArray("\x01")},
        {"G1", QByteArray("\x00", 1)},
        {"ZZ", QByteArray("\x00", 1)},
        {"0D\t0A", QByteArray("\x0D\x00\x0A", 3)},
        {"", QByteArray()},
        {"   ", QByteArray()},
        {" F F ", QByteArray("\xFF")},
        {"00ff7F", QByteArray("\x00\xFF\x7F", 3)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(App::plain(c.first), c.second) << c.first.toStdString();
}

TEST(Plain, InvertsHexadecimal)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    EXPECT_EQ(App::plain(App::hexadecimal(all)), all);
}

TEST(ValBool, Table)
{
    const QList<QPair<QString, bool>> cases = {
        {"True", true}, {"true", true},   {"TRUE", true}, {"1", false},
        {"Yes", false}, {" True", false}, {"", false},    {"False", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(App::ValBool(c.first), c.second) << c.first.toStdString();
}
