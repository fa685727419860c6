#pragma once

#include "receive/KeywordFormatSet.h"

#include <QList>
#include <QString>

// What the receive path does with arriving bytes and how the plain view reads and styles them.
struct ReceiveSettings
{
    bool LoopbackRXData{};
    int RXBufferSize{};
    bool DirectRXtoTextDisplay{};
    bool PlayRXsound{};
    QString PlainTextEncoding;
    bool UseKeywordFormatting{};
    QList<KeywordFormatSet> KeywordFormats;
};
