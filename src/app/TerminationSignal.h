#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGHUP (the terminal that started the program closed) and SIGINT (Ctrl+C in it)
// into a Qt signal on the event loop, so that each quits as through Quit. A signal that was
// ignored when the program started, as under nohup, stays ignored. The handlers stay until the
// process ends: a signal that comes while or after the quit runs must not end it with the
// signal's status. Any number of signals at once is one quit: received() comes once for all that
// are pending.
class TerminationSignal : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignal(QObject *parent = nullptr);
    ~TerminationSignal() override;

signals:
    void received();

private:
    void drain();

    QSocketNotifier *mNotifier = nullptr;
};
