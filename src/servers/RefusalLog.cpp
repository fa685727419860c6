/*
 * A map keeps, per user, when the current minute began and how many refusals came since. refused()
 * opens an entry or raises its count, and due() reports and restarts it or erases a silent one.
 * All times must come from one clock.
 */
#include "servers/RefusalLog.h"

#include <algorithm>

bool RefusalLog::refused(const QString &who, qint64 nowMs)
{
    const auto minute = mMinutes.find(who);
    if (minute == mMinutes.end()) {
        mMinutes.insert(who, {nowMs, 0});
        return true;
    }
    ++minute->refusals;
    return false;
}

QList<RefusalLog::Count> RefusalLog::due(qint64 nowMs)
{
    QList<Count> counts;
    for (auto minute = mMinutes.begin(); minute != mMinutes.end();) {
        if (nowMs - minute->since < MinuteMs) {
            ++minute;
            continue;
        }
        if (minute->refusals == 0) {
            minute = mMinutes.erase(minute);
            continue;
        }
        // The new minute starts at this call, not where the old one ended: one begun at 0 and
        // handled at 61000 next falls due at 121000.
        counts.append({minute.key(), minute->refusals});
        *minute = {nowMs, 0};
        ++minute;
    }
    return counts;
}

QList<RefusalLog::Count> RefusalLog::takeAll()
{
    QList<Count> counts;
    for (auto minute = mMinutes.cbegin(); minute != mMinutes.cend(); ++minute) {
        if (minute->refusals > 0)
            counts.append({minute.key(), minute->refusals});
    }
    mMinutes.clear();
    return counts;
}

std::optional<qint64> RefusalLog::nextDue() const
{
    if (mMinutes.isEmpty())
        return std::nullopt;
    const auto first =
        std::min_element(mMinutes.cbegin(), mMinutes.cend(),
                         [](const Minute &a, const Minute &b) { return a.since < b.since; });
    return first->since + MinuteMs;
}
