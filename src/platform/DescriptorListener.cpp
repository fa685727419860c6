#include "platform/DescriptorListener.h"

#include <sys/socket.h>

namespace Platform {

// The system caps the backlog at its own limit (net.core.somaxconn) whatever is asked.
DescriptorListener::DescriptorListener(QObject *parent, Take take)
    : QTcpServer(parent)
    , mTake(std::move(take))
{
    setListenBacklogSize(SOMAXCONN);
}

void DescriptorListener::incomingConnection(qintptr descriptor)
{
    mTake(descriptor);
}

} // namespace Platform
