#pragma once

// The automation operations; holds no state. The operations come with the automation code.
class ScriptEngine
{
};
