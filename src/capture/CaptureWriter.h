#pragma once

#include "capture/CaptureSettings.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// Turns the chunks handed to the capture into the bytes of the capture file. It keeps what
// must survive from one chunk to the next (the unterminated rest, the last label, the open hex
// line, the byte count); the window owns the file and writes what this returns.
class CaptureWriter
{
public:
    static constexpr int HexBytesPerLine = 16;
    // Past this many bytes without a termination string, the rest is written as one piece.
    static constexpr qsizetype DefaultRemainderLimit = qsizetype(1) << 20;
    static const QByteArray LineEnd;

    // The time-stamp text of the moment; one is taken per chunk.
    std::function<QString()> timeStamp;
    // The plain-text conversion for capture (special-character handling with the capture flag).
    std::function<QByteArray(const QByteArray &)> plainText;
    qsizetype RemainderLimit = DefaultRemainderLimit;

    // The label of a chunk of n bytes: "Received 8 Bytes:", "Sent 1 Byte:".
    static QString directionLabel(const QString &direction, qsizetype n);

    // Start values of a new capture.
    void reset();
    // The file bytes for one chunk (which a trigger may have cut to nothing); the immediate flag
    // writes raw and plain text at once even in termination-string mode.
    QByteArray write(const QByteArray &data, const QString &label, bool immediate,
                     const CaptureSettings &options);
    // The pending rest as a last stamped line, when that mode keeps one; empties it.
    QByteArray flushRemainder(const CaptureSettings &options);

    quint64 ByteCount = 0;
    int HexByteCount = 0;
    QByteArray CaptureRemainder;
    QString LastCaptureLabel;

private:
    struct Piece
    {
        QByteArray bytes;
        bool terminated = true; // false for a rest written only because it grew too long
    };

    QByteArray convert(const QByteArray &piece, const CaptureSettings &options) const;
    QByteArray prefix() const;
    QList<Piece> takePieces(const QByteArray &data, const CaptureSettings &options);
    QByteArray writeText(const QByteArray &data, bool immediate, const CaptureSettings &options);
    QByteArray writeHex(const QByteArray &data, const CaptureSettings &options);
    QByteArray writeHexLines(QByteArrayView data, const CaptureSettings &options);
};
