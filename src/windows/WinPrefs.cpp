#include "windows/WinPrefs.h"

WinPrefs *WinPrefs::instance()
{
    static WinPrefs window;
    return &window;
}
