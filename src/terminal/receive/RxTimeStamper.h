#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Puts a time stamp in front of every line of received data. Lines end at line endings, or at a
// termination string of the user's own, in which case an unterminated rest is held back until
// its termination string arrives. Keeps the line state from one block to the next.
class RxTimeStamper
{
public:
    bool RXDataTimeStamp = false;
    QByteArray RXDataTimeStampSeparator;
    bool RXDataTimeStampWaitForEOL = false;
    bool RXDataTimeStampWaitForTerminationString = false;
    QByteArray RXDataTimeStampTerminationString;
    bool RXDataTimeStampRetainTerminationString = false;

    // Makes the stamp text for the present moment; the application's time-stamp format.
    std::function<QString()> timeStamp;

    // The next piece of text begins a line and gets a stamp.
    bool addStamp = false;
    // Termination mode: the bytes after the last termination string, held for the next block.
    QByteArray RXDataRemainder;

    // Rewrites data with stamps. bufferLength is what the receive buffer holds now: after a
    // clear the first line always gets a stamp.
    void DoRXDataTimeStamp(QByteArray &data, qsizetype bufferLength);

    // Every line ending (CR LF, CR, LF) becomes one LF.
    static QByteArray normaliseLineEndings(const QByteArray &data);

private:
    bool terminationMode() const;
    bool waitsForEndOfLine() const;
    QByteArray stampText() const;
};
