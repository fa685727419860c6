#pragma once

#include "terminal/window/winTerm.h"

#include <QObject>
#include <QStringList>

// Records the names of the window's handlers and not-yet-built operations as they run.
class HandlerLog
{
public:
    explicit HandlerLog(winTerm *window)
    {
        QObject::connect(window, &winTerm::handlerCalled, &mContext,
                         [this](const QString &name, QObject *, int) { names << name; });
    }

    QStringList names;

private:
    QObject mContext; // ends the connection with the log, whichever goes first
};
