#pragma once

#include "PtyPair.h"
#include "TerminalFactory.h"

#include <QByteArray>

#include <functional>

class winTerm;

// A headless window whose connection is the slave side of a pseudo-terminal. The harness plays
// the connection timer: each turn polls the port and runs the receive path.
class ReceiveWindowHarness
{
public:
    ReceiveWindowHarness();

    winTerm *window() const { return mWindow; }
    PtyPair &pty() { return mPty; }
    TerminalFactory &factory() { return mFactory; }

    // One tick of the connection timer.
    void tick();
    // Ticks until done() holds or timeoutMs passed; returns done().
    bool tickUntil(const std::function<bool()> &done, int timeoutMs = 5000);
    // Writes to the master side and ticks until the window has counted every byte.
    bool feed(const QByteArray &bytes);

    // The text of the plain view in use.
    QString shownText() const;

private:
    TerminalFactory mFactory;
    PtyPair mPty;
    winTerm *mWindow = nullptr;
};
