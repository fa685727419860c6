#pragma once

#include <QByteArray>

// When and how received lines get a time stamp.
struct RxTimeStampSettings
{
    bool RXDataTimeStamp{};
    int RXDataTimeStampFormat{};
    // Bytes, one per character, as the settings file gives them.
    QByteArray RXDataTimeStampSeparator;
    bool RXDataTimeStampWaitForEOL{};
    bool RXDataTimeStampWaitForTerminationString{};
    QByteArray RXDataTimeStampTerminationString;
    bool RXDataTimeStampRetainTerminationString{};
};
