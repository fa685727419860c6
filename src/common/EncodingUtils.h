#pragma once

#include <QByteArray>

// The scrambling that older preferences files used for the proxy password: an XOR with a key
// stream of chained MD5 digests. It is its own inverse.
namespace EncodingUtils {

QByteArray EncryptString(const QByteArray &input, const QByteArray &key);

} // namespace EncodingUtils
