#pragma once

// The session store lives with the settings code.
#include "terminal/settings/SessionStore.h"
