#pragma once

#include <QByteArray>

#include <gtest/gtest.h>

// Whether an XMODEM receive kept data whole: XMODEM keeps the padding of the last block, so the
// data, then SUB up to a 128-byte boundary (or past it).
::testing::AssertionResult paddedCopy(const QByteArray &received, const QByteArray &data);
