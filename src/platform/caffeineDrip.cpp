/*
 * Keeps an activity as a nonzero token and builds an options word from the public flags.
 */
#include "platform/caffeineDrip.h"

namespace Platform {

caffeineDrip::~caffeineDrip()
{
    stop();
}

void caffeineDrip::start()
{
    if (active())
        return;
    // m_lastToken survives stop(), so a restart after token 1 gets 2.
    m_token = ++m_lastToken; // each activity gets its own token
}

void caffeineDrip::stop()
{
    m_token = 0;
}

quint64 caffeineDrip::options() const
{
    // Background wins over the sleep flag. Both other values already contain 0x8000 and 0x4000, so
    // the termination flags alter only a Background word.
    quint64 word = isBackgroundTask       ? Background
                   : allowIdleSystemSleep ? UserInitiatedAllowingIdleSystemSleep
                                          : UserInitiated;
    if (latencyCritical)
        word |= LatencyCritical;
    if (!allowAutomaticTermination)
        word |= AutomaticTerminationDisabled;
    if (!allowIdleDisplaySleep)
        word |= IdleDisplaySleepDisabled;
    if (!allowSuddenTermination)
        word |= SuddenTerminationDisabled;
    return word;
}

} // namespace Platform
