#pragma once

#include <QString>

class QKeyEvent;

// A key as the program's key handlers see it: its text, with the control keys given as single
// characters (Home 1, Enter 3, End 4, Backspace 8, Tab 9, Return 13, Escape 27, Left 28,
// Right 29, Up 30, Down 31, forward Delete 127).
namespace KeyText {
inline constexpr QChar Home{1};
inline constexpr QChar Enter{3};
inline constexpr QChar End{4};
inline constexpr QChar Backspace{8};
inline constexpr QChar Tab{9};
inline constexpr QChar Return{13};
inline constexpr QChar Escape{27};
inline constexpr QChar Left{28};
inline constexpr QChar Right{29};
inline constexpr QChar Up{30};
inline constexpr QChar Down{31};
inline constexpr QChar Delete{127};

QString fromEvent(const QKeyEvent *event);
} // namespace KeyText
