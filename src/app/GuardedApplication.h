#pragma once

#include <QApplication>

// The program's application object on the Qt side: an exception that escapes an event handler
// surfaces here and goes to the crash handler instead of ending the program unreported.
class GuardedApplication : public QApplication
{
    Q_OBJECT

public:
    GuardedApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
