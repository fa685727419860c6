#pragma once

#include <QByteArray>
#include <QtGlobal>

// What the receive chain keeps between blocks besides the ring buffer: bytes held while the
// display is off, and the last receive sound.
struct ReceiveRunState
{
    QByteArray tempRXdataStorage;
    qint64 RXSoundPlayTime = 0;
};
