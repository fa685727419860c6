#pragma once

#include "QtPrinters.h"
#include "transfer/ModemLink.h"
#include "transfer/ModemRun.h"
#include "transfer/ModemState.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QVariantMap>

#include <functional>

// One side of a virtual line: it takes the bytes the other side wrote and gives its own, in
// virtual time (milliseconds from 0), so that waits of many seconds cost nothing.
class LineEnd
{
public:
    virtual ~LineEnd() = default;
    virtual void startAt(qint64 now) = 0;
    // What it wrote since the last call.
    virtual QByteArray takeOutput(qint64 now) = 0;
    virtual void deliver(const QByteArray &bytes, qint64 now) = 0;
    // Goes on where it can; true when anything happened.
    virtual bool step(qint64 now) = 0;
    // When it wants to go on by itself; -1 for never.
    virtual qint64 wakeAt() const = 0;
    virtual bool finished() const = 0;
};

// Our protocol as one end, with its posts and everything it wrote, stamped.
class ModemEnd : public LineEnd
{
public:
    explicit ModemEnd(int mode, int retries = 16, int timeoutSeconds = 20);

    void send(const QStringList &files);
    void receive(const QString &target);

    void startAt(qint64 now) override;
    QByteArray takeOutput(qint64 now) override;
    void deliver(const QByteArray &bytes, qint64 now) override;
    bool step(qint64 now) override;
    qint64 wakeAt() const override;
    bool finished() const override { return link.finished(); }

    // Every write, in order, with the virtual time it was made.
    QByteArray writtenBytes() const;
    // The log lines from the first one that starts with prefix.
    QStringList logFrom(const QString &prefix) const;
    qint64 postedCount(const QString &key) const;
    // The last snapshot posted: the one that carries the result, and its "LastMsg".
    QVariantMap result() const;
    QString lastMsg() const { return result().value("LastMsg").toString(); }

    ModemState state;
    ModemLink link{state};
    ModemRun run{state, link};
    QList<QVariantMap> posts;
    QList<QPair<qint64, QByteArray>> writes;
};

// A peer made of a reaction to what it receives and bytes sent at set times.
class ScriptedPeer : public LineEnd
{
public:
    std::function<QByteArray(const QByteArray &received, qint64 now)> react;
    QList<QPair<qint64, QByteArray>> scheduled; // (time, bytes), in time order

    void startAt(qint64) override {}
    QByteArray takeOutput(qint64 now) override;
    void deliver(const QByteArray &bytes, qint64 now) override;
    bool step(qint64) override { return false; }
    qint64 wakeAt() const override;
    bool finished() const override { return true; }

    QByteArray received;

private:
    QByteArray m_pending;
};

// A block with a CRC as a sender makes it: 128 bytes for data that fits, else 1024, padded with
// SUB (NUL for a header block, number 0).
QByteArray crcBlock(int number, QByteArray data);

// Runs two ends against each other until both are done, nothing can happen any more, or
// limitMs of virtual time passed. Filters may change or drop the bytes of each direction.
class VirtualLine
{
public:
    using Filter = std::function<QByteArray(const QByteArray &bytes, qint64 now)>;
    // How long the line holds back what an end wrote at once (0: it passes at once); what comes
    // behind a held chunk waits for it.
    using Hold = std::function<qint64(const QByteArray &bytes, qint64 now)>;

    VirtualLine(LineEnd &a, LineEnd &b);
    Filter aToB;
    Filter bToA;
    Hold holdAToB;
    Hold holdBToA;
    // Called before each step, with the time; tests set a cancel through it. The line passes
    // every time in extraWakes even when neither end waits for it.
    std::function<void(qint64 now)> onTime;
    QList<qint64> extraWakes;

    qint64 run(qint64 limitMs = 3600 * 1000);

private:
    struct Held
    {
        qint64 at;
        QByteArray bytes;
    };
    bool moveBytes(qint64 now);
    // Moves what from wrote into the queue of its direction, and what is due from it to to.
    bool carry(LineEnd &from, LineEnd &to, const Filter &filter, const Hold &hold,
               QList<Held> &queue, qint64 now);

    LineEnd &m_a;
    LineEnd &m_b;
    QList<Held> m_aToB;
    QList<Held> m_bToA;
};
