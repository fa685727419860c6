/*
 * Keeps the state of one activity and works out an options word from its public switches. start()
 * draws a token from a counter and stop() sets it back to 0, the value that active() takes as not
 * running, so a second start or stop in a row changes nothing. The word is worked out afresh at
 * each request, whether or not the activity runs.
 */
#include "app/caffeineDrip.h"

namespace {

constexpr std::uint64_t userInitiated = 0xFFFFFF;
constexpr std::uint64_t userInitiatedAllowingSleep = 0xEFFFFF;
constexpr std::uint64_t background = 0xFF;
constexpr std::uint64_t latencyCriticalBit = 0xFF00000000;
constexpr std::uint64_t automaticTerminationDisabled = 0x8000;
constexpr std::uint64_t idleDisplaySleepDisabled = 0x10000000000;
constexpr std::uint64_t suddenTerminationDisabled = 0x4000;

// Counts up before it returns: the first token is 1, and 0 stays free for "not running".
std::uint64_t nextActivity()
{
    static std::uint64_t counter = 0;
    return ++counter;
}

} // namespace

caffeineDrip::~caffeineDrip()
{
    if (active())
        stop();
}

std::uint64_t caffeineDrip::optionsWord() const
{
    // A background task wins over the sleep switch. With the default switches the word stays
    // 0xEFFFFF.
    std::uint64_t options = isBackgroundTask       ? background
                            : allowIdleSystemSleep ? userInitiatedAllowingSleep
                                                   : userInitiated;
    if (latencyCritical)
        options |= latencyCriticalBit;
    // Changes only the background word (0xFF becomes 0x80FF): the other two already hold this bit,
    // as they do 0x4000.
    if (!allowAutomaticTermination)
        options |= automaticTerminationDisabled;
    if (!allowIdleDisplaySleep)
        options |= idleDisplaySleepDisabled;
    if (!allowSuddenTermination)
        options |= suddenTerminationDisabled;
    return options;
}

void caffeineDrip::start()
{
    if (active())
        return;
    cProcessInfo = 1;
    token = nextActivity();
}

void caffeineDrip::stop()
{
    if (!active())
        return;
    token = 0;
    cProcessInfo = 0;
}
