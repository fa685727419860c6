#pragma once

#include <QRect>
#include <QtGlobal>

namespace Prefs {

// A window's position and size; -1 in a field read by GetWin means nothing was stored.
struct WindowSettings
{
    qint64 Top = -1;
    qint64 Left = -1;
    qint64 Width = -1;
    qint64 Height = -1;
    bool operator==(const WindowSettings &) const = default;

    static WindowSettings ofFrame(const QRect &frame)
    {
        return {frame.top(), frame.left(), frame.width(), frame.height()};
    }
};

} // namespace Prefs
