/*
 * Tests content, length and padding in that order, so the message names the first rule broken; 200
 * data bytes pass as 256 with 56 SUBs.
 */
#include "PaddedCopy.h"

::testing::AssertionResult paddedCopy(const QByteArray &received, const QByteArray &data)
{
    if (!received.startsWith(data))
        return ::testing::AssertionFailure() << "data differs (" << received.size() << " bytes)";
    if (received.size() % 128 != 0)
        return ::testing::AssertionFailure() << "length " << received.size();
    if (received.mid(data.size()).count(char(0x1A)) != received.size() - data.size())
        return ::testing::AssertionFailure() << "padding is not SUB";
    return ::testing::AssertionSuccess();
}
