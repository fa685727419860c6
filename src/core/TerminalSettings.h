#pragma once

// Every setting of one terminal, as one value: the window's core holds it, and a copy of it is
// what the options dialog edits.
struct TerminalSettings
{
};
