#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// Keeps a server's log of refused connections short when one user connects over and over: a
// user's first refusal is logged at once, the ones in the minute after it are only counted, and
// that count is logged when the minute is over, which starts the next counted minute; a minute
// without refusals ends the count. So a user who goes on costs one line a minute, and no count is
// left unsaid: the server logs what is counted when it stops. Time is handed in; the owner logs
// and comes back at nextDue().
class RefusalLog
{
public:
    static constexpr qint64 MinuteMs = 60000;

    // Refusals that were counted and not logged one by one.
    struct Count
    {
        QString who;
        int refusals = 0;
    };

    // A refusal of who (a user, as the log names them): true when it is to be logged now.
    bool refused(const QString &who, qint64 nowMs);
    // The counts of the minutes that are over.
    QList<Count> due(qint64 nowMs);
    // Every count not yet logged, and nothing counted any more.
    QList<Count> takeAll();
    // When the first counted minute is over; none while nothing is counted.
    std::optional<qint64> nextDue() const;

private:
    struct Minute
    {
        qint64 since = 0;
        int refusals = 0;
    };

    QMap<QString, Minute> mMinutes;
};
