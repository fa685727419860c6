#pragma once

class App;

// The way from the program's entry to the event loop, each step run once, in this order:
// _Main, _EarlyStartup, _InitFileTypes, _NewAppInstance, _ApplicationAddMenuHandlers,
// _LateStartup; then App::Event_Open once the event loop runs.
namespace Startup {

int _Main(int argc, char *argv[]);
void _EarlyStartup();
App *_NewAppInstance();
void _LateStartup();

} // namespace Startup
