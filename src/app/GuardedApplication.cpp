/*
 * Wraps Qt's event delivery so that an exception from an event handler is reported and the event
 * counts as unhandled.
 */
#include "app/GuardedApplication.h"

#include "app/CrashHandler.h"

GuardedApplication::GuardedApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Must stay inside the catch block, where the exception is still current.
        CrashHandler::Event_UnhandledException();
        return false;
    }
}
