/*
 * Starts a command on one end of a relay line, giving it a TCP socket or, with -1 for the socket,
 * that end's pty path as both input and output.
 */
#include "LineTool.h"

#include "LoopbackLine.h"

#include <unistd.h>

namespace Soak {

std::unique_ptr<Spawn::Spawned> toolOnLine(RelayLine &line, bool atA, bool tcp,
                                           const QStringList &command, const QString &dir,
                                           const QString &errors)
{
    Spawn::SpawnSetup setup;
    setup.dir = dir;
    setup.err = errors;
    const int socket = !tcp ? -1 : atA ? connectToLoopback(line.port()) : line.newToolSocket();
    setup.line = socket;
    if (!tcp)
        setup.in = setup.out = atA ? line.a() : line.b();
    // Announced before the tool starts, and only for end b of a pty line.
    if (!tcp && !atA)
        line.toolArrives();
    auto tool = std::make_unique<Spawn::Spawned>(command.first(), command.mid(1), setup);
    // The tool holds the socket alone: its leaving closes it.
    if (socket >= 0)
        ::close(socket);
    return tool;
}

} // namespace Soak
