#pragma once

#include <QObject>

#include <csignal>
#include <map>

class QSocketNotifier;

// Turns SIGTERM, SIGHUP (the terminal that started the program closed) and SIGINT (Ctrl+C in it)
// into a Qt signal on the event loop, so that each quits as through Quit. A signal that was
// ignored when the program started, as under nohup, stays ignored.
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
    // What each signal taken over did before, to be put back.
    std::map<int, struct sigaction> mPrevious;
};
