#pragma once

#include <QString>

#include <cstdint>

// Keep-awake activity: while it runs the program may go on processing in the background.
// Linux desktops need no such declaration, so the activity is only book-kept here; the options
// word is still computed for whoever asks.
class caffeineDrip
{
public:
    ~caffeineDrip();

    void start();
    void stop();
    bool active() const { return token != 0; }
    // The activity options word that start() declares.
    std::uint64_t optionsWord() const;

    QString Reason;
    bool isBackgroundTask = false;
    bool allowIdleSystemSleep = true;
    bool allowIdleDisplaySleep = true;
    bool allowSuddenTermination = true;
    bool allowAutomaticTermination = true;
    bool latencyCritical = false;

private:
    std::uint64_t cProcessInfo = 0;
    std::uint64_t token = 0;
};
