#pragma once

#include "receive/RxTimeStampSettings.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Puts a time stamp in front of every line of received data. Lines end at line endings, or at a
// termination string of the user's own, in which case an unterminated rest is held back until
// its termination string arrives. Keeps the line state from one block to the next.
class RxTimeStamper
{
public:
    // Makes the stamp text for the present moment; the application's time-stamp format.
    std::function<QString()> timeStamp;

    // The next piece of text begins a line and gets a stamp.
    bool addStamp = false;
    // Termination mode: the bytes after the last termination string, held for the next block.
    QByteArray RXDataRemainder;
    // Termination mode holds at most this many bytes: past it, what is held goes on as one
    // stamped line, so a peer that never sends the termination string cannot fill memory. The
    // window sets its receive buffer size.
    qsizetype maxHeldBytes = 1 << 20;

    // Rewrites data with stamps as the settings say. bufferLength is what the receive buffer
    // holds now: after a clear the first line always gets a stamp.
    void DoRXDataTimeStamp(QByteArray &data, qsizetype bufferLength,
                           const RxTimeStampSettings &settings);

    // Every line ending (CR LF, CR, LF) becomes one LF.
    static QByteArray normaliseLineEndings(const QByteArray &data);

private:
    static bool terminationMode(const RxTimeStampSettings &settings);
    static bool waitsForEndOfLine(const RxTimeStampSettings &settings);
    QByteArray stampText() const;
    // A completed line: its stamp when due, the line, the termination string when retained and
    // the line was terminated, a line ending.
    void appendLine(QByteArray &result, QByteArrayView line, const QByteArray &stamp,
                    const RxTimeStampSettings &settings, bool terminated = true);
    // Termination mode: only the new bytes are searched, plus the end of what was held where a
    // termination string split between two blocks begins.
    void stampTerminatedLines(QByteArray &data, const QByteArray &stamp,
                              const RxTimeStampSettings &settings);
    void stampLines(QByteArray &data, const QByteArray &stamp, const RxTimeStampSettings &settings);
};
