#pragma once

#include <QString>

// Whether a setting's value text is one the settings conversions read as meant, so that an
// automation request that sets a setting can refuse what would silently become 0 or a default
// ("abc" for a number, "Maybe" for a Boolean, an unknown word). Free text always converts.
namespace ParameterCheck {

bool Convertible(const QString &name, const QString &value);

// A plain decimal number (sign, fraction, exponent) or "&h" and hex digits, nothing else.
bool isNumber(const QString &text);

} // namespace ParameterCheck
