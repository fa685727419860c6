#pragma once

#include "PtyPair.h"
#include "TerminalFactory.h"
#include "TxTestPeer.h"

#include "core/TerminalCore.h"
#include "terminal/window/TxSender.h"
#include "terminal/window/WindowTransmit.h"
#include "terminal/window/winTerm.h"
#include "transmit/TransmitThread.h"

#include <gtest/gtest.h>

#include <functional>

// Printable lines of random length, the same for every run.
QByteArray textOfSize(qsizetype size);
// Keeps the event loop turning until done() or timeoutMs.
bool waitUntil(const std::function<bool()> &done, int timeoutMs);

// A headless window whose serial connection is the slave side of a pty.
class TxWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override;

    TxSender &sender() { return *window->transmit().txSender(); }
    TransmitThread &thread() { return *window->txThread(); }
    bool idle() { return !thread().isRunning() && window->core().tx().TxBuffer.isEmpty(); }

    TerminalFactory factory;
    PtyPair pty;
    TxTestPeer peer{pty};
    winTerm *window = nullptr;
};
