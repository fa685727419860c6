#pragma once

#include "transfer/ModemCoroutine.h"
#include "transfer/ModemLink.h"
#include "transfer/ModemState.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// What the sender and the receiver share: state, line, the CAN seen, the end by cancel or errors.
class ModemSide
{
protected:
    ModemSide(ModemState &state, ModemLink &link)
        : s(state)
        , m_link(link)
    {}

    // The first byte read, or -1 when nothing came: a code no control byte has.
    static int firstByte(const QByteArray &bytes)
    {
        return bytes.isEmpty() ? -1 : int(std::uint8_t(bytes.front()));
    }
    void log(const QString &line) { s.AddLog(line); }
    // A stray byte and the rest of its burst, what comes until the line is quiet: noise, or
    // answers owed to earlier bytes.
    ModemCoroutine<QByteArray> burstAfter(int first);
    ModemCoroutine<QByteArray> restOfBurst()
    {
        return m_link.readUntilQuiet(s.lineQuietMs, s.timeOutMs());
    }
    // A burst's first byte by name, and how many more came with it.
    static QString burstText(const QByteArray &burst);
    // The user's cancel: -10; the peer is owed the cancel sequence unless it cancelled first.
    qint64 userCanceled();
    // A failure: the line that says why, and -1; the peer is owed the cancel sequence.
    qint64 giveUp(const QString &line);
    // A failure for a peer's silence: as giveUp, but a peer never heard at all is not told (the
    // cancel sequence would only wait on the line for whichever program reads it next).
    qint64 giveUpForSilence(const QString &line);
    // Follows the bytes the peer said: true at the second of two CAN bytes in a row, its cancel.
    // A lone CAN, as line noise may bring, cancels nothing.
    bool cancelledBy(const QByteArray &bytes);
    bool cancelledBy(int byte);

    ModemState &s;
    ModemLink &m_link;
    // The last byte the peer said was a CAN.
    bool m_canSeen = false;
};
