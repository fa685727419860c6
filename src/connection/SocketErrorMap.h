#pragma once

#include <QAbstractSocket>

// The socket error code (the numbers the error texts are keyed by) of a Qt socket error.
int socketErrorCode(QAbstractSocket::SocketError error);
