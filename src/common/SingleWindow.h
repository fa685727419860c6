#pragma once

#include <QPointer>

// The accessor of a window that exists at most once: the open window, or a new one when none is
// open. Closing the window ends it (it deletes itself on close), and the next use makes a new
// one. The window class makes SingleWindow<itself> a friend when its constructor is private.
template<typename Window>
class SingleWindow
{
public:
    static Window *instance()
    {
        if (!slot())
            slot() = new Window;
        return slot();
    }
    static bool exists() { return !slot().isNull(); }

private:
    static QPointer<Window> &slot()
    {
        static QPointer<Window> window;
        return window;
    }
};
