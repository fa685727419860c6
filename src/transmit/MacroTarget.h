#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>

namespace Platform {
class CooperativeThread;
}

// What a running macro asks of its terminal window. The window implements it over its send
// path, its data thread and its connection.
class MacroTarget
{
public:
    virtual ~MacroTarget() = default;

    // The window's Send with echo allowed, started at once, no progress window and no
    // automatic macros (the text is already part of a macro).
    virtual void sendMacroText(const QByteArray &bytes) = 0;
    virtual bool dataThreadIdle() const = 0;
    virtual void setRTS(bool on) = 0;
    virtual void setDTR(bool on) = 0;
    virtual void setBreak() = 0;
    virtual void clearBreak() = 0;
    // A break of the given length (the connection makes it at least its minimum); returns when
    // the break has ended, yielding on thread meanwhile.
    virtual QCoro::Task<> sendBreak(Platform::CooperativeThread &thread, double seconds) = 0;
};
