#pragma once

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

// What the receive chain keeps between blocks besides the ring buffer: bytes held while the
// display is off, the last receive sound, and the forwarding links of this run.
struct ReceiveRunState
{
    QByteArray tempRXdataStorage;
    qint64 RXSoundPlayTime = 0;
    QStringList ForwardSources;
    QStringList ForwardDestinations;
};
