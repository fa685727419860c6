#pragma once

#include <QtGlobal>

// A listener on 127.0.0.1 whose accept queue is full, so further connects get no answer: the
// connect waits until its time-out.
class UnansweringListener
{
public:
    UnansweringListener();
    ~UnansweringListener();
    UnansweringListener(const UnansweringListener &) = delete;
    UnansweringListener &operator=(const UnansweringListener &) = delete;

    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    int m_fillers[3] = {-1, -1, -1};
    quint16 m_port = 0;
};
