#pragma once

#include "platform/SerialPort.h"

// The serial error code (the numbers the error texts are keyed by) of a failed serial operation.
int serialErrorCode(Platform::SerialPort::Operation operation, int errnoValue);
