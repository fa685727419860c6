#pragma once

#include <QList>
#include <QTcpServer>

#include <utility>

namespace Platform {

// The clients of a one-client TCP server that wait their turn while another is served or has
// left unhandled, in the order they came, each with the time it came. The listener takes clients
// from the system only while fewer than the bound wait here; past it the rest wait in the
// system's backlog, and taking resumes as soon as there is room. What a client is (a socket, a
// bare descriptor) and what serving or dropping it means is the server's own business.
template<typename Client>
class WaitingClients
{
public:
    struct Entry
    {
        Client client;
        qint64 since = 0;
    };

    WaitingClients(QTcpServer *listener, qsizetype bound)
        : mListener(listener)
        , mBound(bound)
    {}

    bool isEmpty() const { return mWaiting.isEmpty(); }
    qsizetype size() const { return mWaiting.size(); }

    void add(Client client, qint64 since = 0)
    {
        mWaiting.append({std::move(client), since});
        settle();
    }

    // Offers the waiting clients in order to serve(entry), which takes one (true) or disposes of
    // one that cannot be served (false): true when one was taken.
    template<typename Serve>
    bool serveNext(Serve serve)
    {
        bool served = false;
        while (!served && !mWaiting.isEmpty())
            served = serve(mWaiting.takeFirst());
        settle();
        return served;
    }

    // Drops, through drop(entry), the clients for which leaves(entry) holds.
    template<typename Leaves, typename Drop>
    void removeIf(Leaves leaves, Drop drop)
    {
        for (qsizetype i = mWaiting.size() - 1; i >= 0; --i) {
            if (leaves(std::as_const(mWaiting).at(i)))
                drop(mWaiting.takeAt(i));
        }
        settle();
    }

    // Every waiting client goes, through drop(entry): the server closes.
    template<typename Drop>
    void clear(Drop drop)
    {
        for (const Entry &entry : std::exchange(mWaiting, {}))
            drop(entry);
    }

    // The listener takes no more at the bound, and takes again below it while it listens.
    void settle()
    {
        if (mWaiting.size() >= mBound)
            mListener->pauseAccepting();
        else if (mListener->isListening())
            mListener->resumeAccepting();
    }

private:
    QTcpServer *mListener;
    qsizetype mBound;
    QList<Entry> mWaiting;
};

} // namespace Platform
