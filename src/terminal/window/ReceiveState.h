#pragma once

#include "receive/AnsiStyler.h"
#include "receive/EscapeHoldBack.h"
#include "receive/ReceiveDecoder.h"
#include "receive/RxTimeStamper.h"
#include "receive/SpecialCharacterRules.h"
#include "transfer/ReceiverRequest.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QTextDocument;
class winTerm;

// What a window's receive path keeps from one block to the next: the decoder of the direct
// display (a character split between blocks is shown whole), the colour state of the styled
// text, the time-stamp line state and an escape sequence split between blocks.
class ReceiveState
{
public:
    // A received batch of this size or more leaves large freed blocks behind.
    static constexpr qsizetype LargeBatch = 1 << 20;
    // A loop-back reads no more while this much of its echo still waits to leave: the peer
    // waits instead, and memory holds no more than that of a fast sender's stream.
    static constexpr qint64 EchoBacklogLimit = 2 << 20;

    ReceiveState();

    std::unique_ptr<ReceiveDecoder> decoder = std::make_unique<ReceiveDecoder>();
    AnsiStyler styler;
    RxTimeStamper stamper;
    EscapeHoldBack holdBack;
    // A receiver's request or cancel among the last bytes received: one that came just before a
    // send was chosen still counts at its start.
    ReceiverRequest receiverRequest;
    // The encoding name the decoder was made for.
    QString encodingName;
    // The raster view's picture, at the canvas size times the scale factor.
    QImage pData;
    // Work buffers of the plain view, kept so that a steady stream allocates nothing per block.
    QByteArray shownBytes;
    QString shownText;
    QList<AnsiStyleSpan> spans;
    // What the last full redraw put into the plain view, so that the next one can edit only what
    // changed. Valid while no other edit has touched that document since.
    QString redrawText;
    QList<AnsiStyleSpan> redrawSpans;
    bool redrawPlain = false;
    bool redrawValid = false;
    const QTextDocument *redrawDocument = nullptr;
    QMetaObject::Connection redrawWatch;
    // Started again by every large batch: once the flood has ended, the memory its batches
    // left free goes back to the system.
    QTimer releaseAfterFlood;
    // The direct display's pause store passed its limit: the resume redraws from the ring buffer.
    bool pauseOverflowed = false;
    // A receive step is queued for the event loop's next turn (a loop-back answers at once), or
    // later by the direct display's spacing; the latest one queued (a later one overtakes it).
    bool readPosted = false;
    bool readPostedLater = false;
    quint64 readPostedStep = 0;
    // Waits for the loop-back's echo to leave, to read again.
    QMetaObject::Connection echoSent;
    QMetaObject::Connection echoThreadDone;
    // When the last such step began (monotonic milliseconds), and whether it took a flood's
    // block.
    qint64 lastStepMs = 0;
    bool lastStepLarge = false;
    // That step is running: a full redraw it asks for waits for the refresh interval.
    bool receivingNow = false;
    // A full redraw is waiting, and a move to the top of the text after it; a timer for it runs;
    // when the last full redraw of the receive path was made (monotonic milliseconds).
    bool redrawDue = false;
    bool homeDue = false;
    bool redrawScheduled = false;
    qint64 lastRedrawMs = -1;
    // How long that redraw took, on the clock and of this thread's processor time: after a large
    // one the next waits a few times as long, so that a large buffer's redraws leave the window
    // most of its time for receiving.
    qint64 lastRedrawCostMs = 0;
    qint64 lastRedrawCpuMs = 0;

    // Forgets partial characters, sequences and styles, as after a clear.
    void reset();

    // The character rules as the window's settings set them, for the display.
    static SpecialCharacterRules displayRules(const winTerm &w);
    // Runs the window's receive step on the event loop's next turn, once however often asked
    // meanwhile (a loop-back answers at once, a full read buffer is taken at once). due: the
    // connection's read-ahead is due (see DataConnection::readAheadDue), and a step waiting out
    // the direct display's spacing comes now instead.
    static void receiveSoon(winTerm &w, bool due = false);
    // True while the window loops back and its echo backlog is at the limit; the receive step
    // then comes again once the echo has moved on.
    static bool heldForEcho(winTerm &w);
};
