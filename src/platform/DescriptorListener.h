#pragma once

#include <QTcpServer>

#include <functional>

namespace Platform {

// A TCP listener that hands each connection it accepts to its owner as a bare descriptor, so that
// the owner makes of it what it needs (a socket when a client's turn comes, a connection that
// goes on sending after the peer has finished). It listens with the largest backlog the system
// allows: clients that come all at once wait there instead of being reset.
class DescriptorListener : public QTcpServer
{
public:
    using Take = std::function<void(qintptr descriptor)>;

    DescriptorListener(QObject *parent, Take take);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    Take mTake;
};

} // namespace Platform
