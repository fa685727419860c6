#pragma once

#include "core/CaptureRunState.h"
#include "core/LineFlowState.h"
#include "core/LinkState.h"
#include "core/ReceiveRunState.h"
#include "core/TerminalRunFlags.h"
#include "core/TerminalSettings.h"
#include "core/TrafficCounters.h"
#include "core/TransmitQueue.h"
#include "receive/CharacterStarts.h"

#include <QObject>

#include <memory>

class CircularStringBuffer;
class TerminalFrontEnd;

// What a terminal is without its window: it holds no widget. One per terminal window, which
// creates it first and subscribes to it.
class TerminalCore : public QObject
{
    Q_OBJECT

public:
    explicit TerminalCore(QObject *parent = nullptr);
    ~TerminalCore() override;

    TerminalSettings &settings() { return mSettings; }
    const TerminalSettings &settings() const { return mSettings; }

    // The running state, by part.
    LinkState &link() { return mLink; }
    const LinkState &link() const { return mLink; }
    TrafficCounters &counters() { return mCounters; }
    const TrafficCounters &counters() const { return mCounters; }
    LineFlowState &flow() { return mFlow; }
    const LineFlowState &flow() const { return mFlow; }
    ReceiveRunState &rx() { return mRx; }
    const ReceiveRunState &rx() const { return mRx; }
    CaptureRunState &capture() { return mCapture; }
    const CaptureRunState &capture() const { return mCapture; }
    TransmitQueue &tx() { return mTx; }
    const TransmitQueue &tx() const { return mTx; }
    TerminalRunFlags &flags() { return mFlags; }
    const TerminalRunFlags &flags() const { return mFlags; }

    // The receive ring buffer; absent until the terminal has opened.
    CircularStringBuffer *RXBuffer() const { return mRXBuffer.get(); }
    void setRXBuffer(std::shared_ptr<CircularStringBuffer> buffer);
    // Sets the setting PlainTextEncoding: the ring buffer, this one and any later, lets go of
    // its oldest bytes between characters of that encoding.
    void setPlainTextEncoding(const QString &name);
    // Automation's reads: they take bytes out of the buffer (a negative count takes nothing),
    // and each read that may have taken some raises RXBufferTaken.
    QByteArray ReadRXBuffer(qint64 count);
    QByteArray ReadAllRXBuffer();
    // The buffer's bytes, left in it.
    QByteArray LookAheadRXBuffer() const;
    qint64 RXBufferLength() const;

    // The window that shows this terminal; set by the window once it is built.
    TerminalFrontEnd *frontEnd() const { return mFrontEnd.get(); }
    void setFrontEnd(std::unique_ptr<TerminalFrontEnd> frontEnd);

signals:
    // Bytes were read out of the receive buffer: the views show less now.
    void RXBufferTaken();

private:
    TerminalSettings mSettings;
    LinkState mLink;
    TrafficCounters mCounters;
    LineFlowState mFlow;
    ReceiveRunState mRx;
    CaptureRunState mCapture;
    TransmitQueue mTx;
    TerminalRunFlags mFlags;
    // Where the ring buffer may cut, for the encoding the settings hold.
    CharacterStarts mCharacterStarts;
    std::shared_ptr<CircularStringBuffer> mRXBuffer;
    std::unique_ptr<TerminalFrontEnd> mFrontEnd;
};
