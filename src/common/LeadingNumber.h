#pragma once

#include <QString>

// The number a text begins with, after leading white space ("23.9 baud" gives 23.9); 0 when the
// text does not begin with a number.
double leadingNumber(const QString &text);
