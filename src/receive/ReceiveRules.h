#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Small decisions of the receive path, kept apart from the window so they can be checked
// alone.
namespace ReceiveRules {

// The clearing codes: when code occurs in data, data becomes what follows its last occurrence
// and the function returns true (the caller empties the buffer and the view).
bool cutAfterLastCode(QByteArray &data, QByteArrayView code);

// Whether a block updates the display: always, unless an end code is asked for and missing.
bool updatesDisplay(QByteArrayView block, bool enableEOT, bool handleEscEnd);

// Whether a block scrolls the plain view to its top.
bool homesDisplay(QByteArrayView block, bool enableETX, bool handleEscHome);

// The capture label of a received block: "Received 1 Byte:", "Received 5 Bytes:".
QString captureLabel(qsizetype byteCount);

// A byte selection moved back by the bytes the ring buffer dropped; -1 where it fell off.
struct Selection
{
    qsizetype first = -1;
    qsizetype last = -1;
    bool operator==(const Selection &) const = default;
};
Selection shiftSelection(Selection selection, qint64 overflow);

// Direct display: how many characters to cut from the front of a text area that holds
// areaLength characters before a block of blockLength is added; 0 while under twice the
// buffer size.
qsizetype trimBeforeAppend(qsizetype areaLength, qsizetype blockLength, qsizetype bufferSize);

// Direct display: a received batch larger than this many bytes reaches the view as blocks of
// this size, so that the area stays near its bound however long the connection timer waited.
qsizetype directDisplaySlice(qsizetype bufferSize);

// Direct display, paused: the most bytes held back for the resume. Far more than the view can
// show; past it the resume redraws from the ring buffer instead, so a flood during a long pause
// cannot take all memory.
qsizetype pauseStoreLimit(qsizetype bufferSize);

// A loop-back reads as the data comes, not at the tick: how many milliseconds its next receive
// step waits, sinceLastMs after the last one began. The direct display appends every block to the
// view, which costs far more than reading it and sending it back; so once a step has taken a
// block larger than the view's slice (a flood: more than the view shows at once), the next comes
// no sooner than directStepSpacingMs after it (or the refresh interval, when shorter). Small
// blocks, and every block of the full redraw, which waits for the refresh interval anyway, are
// read at once.
inline constexpr int directStepSpacingMs = 20;
int loopbackStepDelay(bool directDisplay, bool lastWasLarge, int refreshInterval,
                      qint64 sinceLastMs);

// A large full redraw (a megabyte's takes 20 ms of the processor) is followed by a pause a few
// times as long as it took on the clock (longer on a loaded machine) before the next, so that
// during a flood the window keeps most of its time for receiving: the milliseconds of that pause.
// A small redraw is not paced, however long a loaded machine made it take.
qint64 pauseAfterRedraw(qint64 lastRedrawMs, qint64 lastRedrawCpuMs);
// The least time between two full redraws: the refresh interval, or the pause after a large one.
qint64 redrawSpacing(int refreshInterval, qint64 lastRedrawMs, qint64 lastRedrawCpuMs);

// The receive sound restarts at most every 66 ms.
bool restartReceiveSound(bool playing, qint64 nowMs, qint64 startedMs);

} // namespace ReceiveRules
