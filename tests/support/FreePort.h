#pragma once

#include <QtGlobal>

// A TCP port on 127.0.0.1 that nothing listens on right now (the kernel's pick).
quint16 freePort();
