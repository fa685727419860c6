#pragma once

#include <QString>
#include <QtGlobal>

namespace Platform {

// The keep-awake activity. Linux does not throttle background programs, so no system call is
// made: the object keeps its flags and its active/idle state with the same interface.
class caffeineDrip
{
public:
    // Activity option bits, as the flags below combine them.
    static constexpr quint64 UserInitiated = 0xFFFFFF;
    static constexpr quint64 UserInitiatedAllowingIdleSystemSleep = 0xEFFFFF;
    static constexpr quint64 Background = 0xFF;
    static constexpr quint64 LatencyCritical = 0xFF00000000;
    static constexpr quint64 AutomaticTerminationDisabled = 0x8000;
    static constexpr quint64 IdleDisplaySleepDisabled = 0x10000000000;
    static constexpr quint64 SuddenTerminationDisabled = 0x4000;

    caffeineDrip() = default;
    ~caffeineDrip();
    caffeineDrip(const caffeineDrip &) = delete;
    caffeineDrip &operator=(const caffeineDrip &) = delete;

    void start();
    void stop();
    bool active() const { return m_token != 0; }
    // The running activity, 0 while idle.
    quint64 token() const { return m_token; }
    // The options word the flags ask for.
    quint64 options() const;

    QString Reason;
    bool isBackgroundTask = false;
    bool allowIdleSystemSleep = true;
    bool allowIdleDisplaySleep = true;
    bool allowSuddenTermination = true;
    bool allowAutomaticTermination = true;
    bool latencyCritical = false;

private:
    quint64 m_token = 0;
    quint64 m_lastToken = 0;
};

} // namespace Platform
