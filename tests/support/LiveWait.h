#pragma once

#include <functional>

// Waits until condition holds or timeoutMs passed, with the event loop running as in the program:
// QTest's waits sleep between their looks, which over TCP holds every block of a transfer back
// (its bytes pass through the event loop). True when the condition held.
bool waitLive(const std::function<bool()> &condition, int timeoutMs = 5000);
