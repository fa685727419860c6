// Forwarding: copies of received or sent data go to other windows, found by title each time.
#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowReceive.h"
#include "terminal/window/winTerm.h"

#include "connection/DataConnection.h"
#include "core/TerminalCore.h"
#include "menus/Menu.h"
#include "terminal/window/WindowTransmit.h"

#include <QSet>

namespace {

// The windows whose forwarding is running further up the call stack. A delivery to one of them
// would bring the data back round a cycle of windows and never end, so it is skipped.
QSet<const winTerm *> &forwardingChain()
{
    static QSet<const winTerm *> chain;
    return chain;
}

// The open terminal windows, front-most first.
QList<winTerm *> windowsFrontToBack()
{
    QList<winTerm *> windows;
    for (QWidget *widget : Menu::instance()->windowsFrontToBack()) {
        if (auto *window = qobject_cast<winTerm *>(widget); window && !window->isClosing())
            windows.append(window);
    }
    return windows;
}

// A closed destination is connected first when the source asks for it, quietly, as an
// automation request would.
void openForDelivery(winTerm *target)
{
    const bool wasScripted = target->core().flags().ScriptIsRunning;
    target->core().flags().ScriptIsRunning = true;
    target->connection().DoConnect();
    target->core().flags().ScriptIsRunning = wasScripted;
}

class ChainEntry
{
public:
    explicit ChainEntry(const winTerm *window)
        : m_window(window)
    {
        forwardingChain().insert(window);
    }
    ~ChainEntry() { forwardingChain().remove(m_window); }

private:
    const winTerm *m_window;
};

} // namespace

void WindowReceive::ForwardData(const QByteArray &data, const QString &kind)
{
    if (w.core().settings().forwarding.ForwardTerminals.isEmpty() || forwardingChain().contains(&w))
        return;
    const ChainEntry entry(&w);
    // Lists of unequal length (a hand-edited file) use only the entries all three have.
    const qsizetype count = qMin(w.core().settings().forwarding.ForwardTerminals.size(),
                                 qMin(w.core().settings().forwarding.ForwardSources.size(),
                                      w.core().settings().forwarding.ForwardDestinations.size()));
    for (qsizetype i = 0; i < count; ++i) {
        if (!w.core().settings().forwarding.ForwardSources.at(i).contains(kind,
                                                                          Qt::CaseInsensitive))
            continue;
        const QString how = w.core().settings().forwarding.ForwardDestinations.at(i);
        const bool asReceived = how.contains(QLatin1Char('R'), Qt::CaseInsensitive);
        const bool asSent = how.contains(QLatin1Char('T'), Qt::CaseInsensitive);
        if (!asReceived && !asSent)
            continue;
        for (winTerm *target : windowsFrontToBack()) {
            if (target->WindowTitle() != w.core().settings().forwarding.ForwardTerminals.at(i) ||
                forwardingChain().contains(target))
                continue;
            if (!target->core().link().PortOpen && w.core().settings().forwarding.OpenForwardPorts)
                openForDelivery(target);
            if (!target->core().link().PortOpen)
                continue;
            if (asReceived)
                target->receive().Receive(data);
            if (asSent && target->core().link().PortOpen)
                target->transmit().Send(data, true, false, false, false);
        }
    }
}
