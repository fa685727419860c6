#pragma once

#include "MacroProgram.h"

#include <QCoro/QCoroTask>

#include <functional>

class MacroTarget;
namespace Platform {
class CooperativeThread;
}

// The body of a window's macro thread: runs a macro program step by step on target.
// cancelled() is read before every pass and step and during delays; a text step is always
// finished first (the wait for the data thread does not look at it). Pausing and resuming
// the thread (while the connection is closed) is the thread's own business.
class MacroRunner
{
public:
    static QCoro::Task<> run(Platform::CooperativeThread &thread, MacroProgram program,
                             MacroTarget &target, std::function<bool()> cancelled);

private:
    static QCoro::Task<> runStep(Platform::CooperativeThread &thread, const MacroStep &step,
                                 MacroTarget &target, const std::function<bool()> &cancelled);
    static QCoro::Task<> sendText(Platform::CooperativeThread &thread, const QByteArray &bytes,
                                  MacroTarget &target);
    static QCoro::Task<> delay(Platform::CooperativeThread &thread, qint64 microseconds,
                               const std::function<bool()> &cancelled);
};
