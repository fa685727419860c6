#include "TransmitThread.h"
