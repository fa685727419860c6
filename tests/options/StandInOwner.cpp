/*
 * Each setter stores its value and then adds a name=value line to calls, so a test can check both
 * the last value and the order of the writes.
 */
#include "StandInOwner.h"

StandInOwner::StandInOwner(Kind kind, const QString &title)
    : kind(kind)
    , title(title)
    , window(std::make_unique<QWidget>())
{
    // Shown at once, so ownerWindow hands out a window that is already visible.
    window->resize(500, 400);
    window->show();
}

void StandInOwner::setTCPconfigStr(const QString &text)
{
    tcp = text;
    calls << QStringLiteral("TCPconfigStr=") + text;
}

void StandInOwner::setCustomPortName(const QString &path)
{
    customPort = path;
    calls << QStringLiteral("CustomPortName=") + path;
}

void StandInOwner::setCustomBaudRate(int rate)
{
    customBaudRate = rate;
    calls << QStringLiteral("CustomBaudRate=%1").arg(rate);
}

void StandInOwner::setCustomFontSize(int size)
{
    customFontSize = size;
    calls << QStringLiteral("CustomFontSize=%1").arg(size);
}

void StandInOwner::setCustomCaptureName(const QString &name)
{
    captureName = name;
    calls << QStringLiteral("CustomCaptureName=") + name;
}
