#pragma once

#include "capture/FindClient.h"
#include "charts/ChartClient.h"
#include "stores/PreferencesClient.h"
#include "transfer/TransferClient.h"
#include "transmit/MacroListClient.h"

// What the windows opened over a terminal window (find, chart and trace properties, the transfer
// chooser and progress, the macro manager) and the preferences window see of it: each reaches it
// through its own one of these interfaces, never through the window's class.
class TerminalWindowClients : public FindClient,
                              public ChartClient,
                              public TransferClient,
                              public MacroListClient,
                              public PreferencesClient
{
};
