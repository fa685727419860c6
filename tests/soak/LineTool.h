#pragma once

#include "RelayLine.h"
#include "Spawned.h"

#include <QStringList>

#include <memory>

namespace Soak {

// An lrzsz tool (the command and its arguments) on a relay line, running in dir with its
// messages in the errors file. At end b, where a tool sits: the pty's path, or a socket pair of its
// own behind the serial server. At end a, in the program's place: the pty's path, or a TCP
// client of the server.
std::unique_ptr<Spawn::Spawned> toolOnLine(RelayLine &line, bool atA, bool tcp,
                                           const QStringList &command, const QString &dir,
                                           const QString &errors);

} // namespace Soak
