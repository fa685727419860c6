#pragma once

#include <QByteArray>
#include <QString>

// What the capture writes and when it starts and stops, as a terminal's settings hold it. The
// settings table's rows give the values a new terminal starts with.
struct CaptureSettings
{
    int CaptureFormat{};
    bool CaptureFormatHexData{};
    bool CaptureWaitForTerminationString{};
    QByteArray CaptureTerminationString;
    bool CaptureRetainTerminationString{};
    bool CaptureAutostart{};
    bool CaptureAutoAppend{};
    QString CaptureAutoFilename;
    QString CapturePath;
    bool CaptureAskForFilename{};
    bool CaptureStartTriggerEnable{};
    QString CaptureStartTrigger;
    bool CaptureStopTriggerEnable{};
    QString CaptureStopTrigger;
    bool CaptureTimeStamp{};
    int CaptureTimeStampFormat{};
    bool CaptureLocalEcho{};
    bool CaptureLabelRXTX{};
    bool CaptureFileStaysOpen{};
};
