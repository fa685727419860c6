#pragma once

#include "Sound.h"

// The program's own sounds, each loaded on its first use and shared from then on.
SoundRef SendTextDone();
SoundRef TerminalBeep();
SoundRef telemetry();
