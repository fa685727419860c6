// The transmit threads as the connection code drives them.
#include "terminal/window/winTerm.h"

#include "platform/CooperativeThread.h"

Platform::CooperativeThread *winTerm::transmitThread() const
{
    if (txThreadHook)
        return txThreadHook.data();
    return qobject_cast<Platform::CooperativeThread *>(
        registeredControl(QStringLiteral("txThread")));
}

Platform::CooperativeThread *winTerm::macroThread() const
{
    if (txMacroThreadHook)
        return txMacroThreadHook.data();
    return qobject_cast<Platform::CooperativeThread *>(
        registeredControl(QStringLiteral("txMacroThread")));
}
