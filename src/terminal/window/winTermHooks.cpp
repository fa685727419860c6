// The transmit threads as the connection code drives them.
#include "terminal/window/winTerm.h"

#include "platform/CooperativeThread.h"

// Finds the two transmit threads anew on each call: a thread set through its hook setter wins,
// otherwise the control registered by name is used.
Platform::CooperativeThread *winTerm::transmitThread() const
{
    if (mTxThreadHook)
        return mTxThreadHook.data();
    // The cast yields null for an object of another type, so callers test the result, as
    // threadBusy does.
    return qobject_cast<Platform::CooperativeThread *>(
        registeredControl(QStringLiteral("txThread")));
}

Platform::CooperativeThread *winTerm::macroThread() const
{
    if (mTxMacroThreadHook)
        return mTxMacroThreadHook.data();
    return qobject_cast<Platform::CooperativeThread *>(
        registeredControl(QStringLiteral("txMacroThread")));
}

void winTerm::setTxThreadHook(Platform::CooperativeThread *thread)
{
    mTxThreadHook = thread;
}

void winTerm::setTxMacroThreadHook(Platform::CooperativeThread *thread)
{
    // Setting null brings back the lookup by name in macroThread.
    mTxMacroThreadHook = thread;
}
