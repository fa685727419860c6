#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM into a Qt signal on the event loop, so the program quits as through Quit.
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
