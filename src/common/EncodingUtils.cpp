/*
 * XORs the input with 16-byte MD5 digests, the first made by hashing the key twice and each later
 * one by hashing the digest before it.
 */
#include "common/EncodingUtils.h"

#include <QCryptographicHash>

namespace EncodingUtils {

QByteArray EncryptString(const QByteArray &input, const QByteArray &key)
{
    constexpr int blockSize = 16;
    if (input.isEmpty())
        return QByteArray();
    QByteArray buffer = input;
    // An input of 20 bytes gets 12 zeros and one of 32 gets none; the final truncate removes them
    // again.
    const qsizetype padding = (blockSize - input.size() % blockSize) % blockSize;
    buffer.append(padding, '\0');
    QByteArray keyBlock = QCryptographicHash::hash(key, QCryptographicHash::Md5);
    for (qsizetype offset = 0; offset < buffer.size(); offset += blockSize) {
        keyBlock = QCryptographicHash::hash(keyBlock, QCryptographicHash::Md5);
        for (int i = 0; i < blockSize; ++i)
            buffer[offset + i] = char(buffer.at(offset + i) ^ keyBlock.at(i));
    }
    buffer.truncate(input.size());
    return buffer;
}

} // namespace EncodingUtils
