// Services of the receive, transmit, capture and status-bar parts that the connection code calls.
// Each does nothing here until its part provides it; the names are the ones those parts use.
#include "terminal/winTerm.h"

#include "platform/CooperativeThread.h"

void winTerm::GetReceivedData(const QString &) {}

void winTerm::StartTXthread() {}

void winTerm::KillTXthread()
{
    if (Platform::CooperativeThread *sender = transmitThread())
        sender->kill();
}

void winTerm::DoPlayRXSound()
{
    noteHandler(QStringLiteral("DoPlayRXSound"), this);
}

void winTerm::SetStatusLabels() {}

void winTerm::UpdateConnButtons() {}

void winTerm::UpdatePauseButtons() {}

void winTerm::ApplyKeywordFormatting() {}

void winTerm::Capture(const QString &, const QString &, bool) {}

Platform::CooperativeThread *winTerm::transmitThread() const
{
    if (auto *thread = qobject_cast<Platform::CooperativeThread *>(
            registeredControl(QStringLiteral("txThread"))))
        return thread;
    return txThreadHook.data();
}

Platform::CooperativeThread *winTerm::macroThread() const
{
    if (auto *thread = qobject_cast<Platform::CooperativeThread *>(
            registeredControl(QStringLiteral("txMacroThread"))))
        return thread;
    return txMacroThreadHook.data();
}
