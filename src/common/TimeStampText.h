#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// The texts of date and time stamps, and the clock they read (a seam for tests).
namespace TimeStampText {

// The stamp of the type (0 date and time, 1 time, 2 time with milliseconds) in the format kind
// (0 SQL-like, 1 the locale's long form, 2 its medium form); an invalid time means now().
QString text(int type, int kind, const QDateTime &time = QDateTime());
void setClock(std::function<QDateTime()> clock);
QDateTime now();

} // namespace TimeStampText
