// Services of the receive, transmit, capture and status-bar parts that the connection code calls.
// Each does nothing here until its part provides it; the names are the ones those parts use.
#include "terminal/winTerm.h"

#include "platform/CooperativeThread.h"

void winTerm::Capture(const QString &, const QString &, bool) {}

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
