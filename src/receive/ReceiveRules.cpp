/*
 * Answers questions of the receive path from the arguments alone, with no state kept between
 * calls. The byte tests look for control codes in a block, the size rules bound what is shown or
 * held back, and the timing rules space out receive steps and redraws. The caller supplies the
 * clock readings and past costs.
 */
#include "ReceiveRules.h"

#include <algorithm>

namespace ReceiveRules {

namespace {
constexpr char Etx = 3, Eot = 4;
} // namespace

bool cutAfterLastCode(QByteArray &data, QByteArrayView code)
{
    // An empty code would be found at the end of data and cut everything, so it counts as absent.
    const qsizetype at = code.isEmpty() ? -1 : data.lastIndexOf(code);
    if (at < 0)
        return false;
    data = data.mid(at + code.size());
    return true;
}

bool updatesDisplay(QByteArrayView block, bool enableEOT, bool handleEscEnd)
{
    if (!enableEOT && !handleEscEnd)
        return true;
    return (enableEOT && block.contains(Eot)) || (handleEscEnd && block.contains("\x1b[;F"));
}

bool homesDisplay(QByteArrayView block, bool enableETX, bool handleEscHome)
{
    return (enableETX && block.contains(Etx)) || (handleEscHome && block.contains("\x1b[;H"));
}

QString captureLabel(qsizetype byteCount)
{
    return QStringLiteral("Received %1 Byte%2:").arg(byteCount).arg(byteCount > 1 ? "s" : "");
}

Selection shiftSelection(Selection selection, qint64 overflow)
{
    if (overflow <= 0)
        return selection;
    return {std::max<qint64>(-1, selection.first - overflow),
            std::max<qint64>(-1, selection.last - overflow)};
}

qsizetype trimBeforeAppend(qsizetype areaLength, qsizetype blockLength, qsizetype bufferSize)
{
    if (areaLength + blockLength < 2 * bufferSize)
        return 0;
    // With a buffer of 1000, a total of 1999 cuts nothing and 2000 cuts 1000, so cuts stay rare. A
    // block larger than the buffer cuts at most the whole area.
    return std::clamp<qsizetype>(areaLength + blockLength - bufferSize, 0, areaLength);
}

qsizetype directDisplaySlice(qsizetype bufferSize)
{
    return std::clamp<qsizetype>(bufferSize, 4096, 65536);
}

qsizetype pauseStoreLimit(qsizetype bufferSize)
{
    constexpr qsizetype floor = 16 << 20;
    return bufferSize > floor / 4 ? bufferSize * 4 : floor;
}

int loopbackStepDelay(bool directDisplay, bool lastWasLarge, int refreshInterval,
                      qint64 sinceLastMs)
{
    if (!directDisplay || !lastWasLarge || sinceLastMs < 0)
        return 0;
    // With a refresh interval of 50 the spacing is 20, so 5 ms after the last step the wait is 15.
    const int spacing = std::clamp(refreshInterval, 0, directStepSpacingMs);
    return int(std::clamp<qint64>(spacing - sinceLastMs, 0, spacing));
}

qint64 pauseAfterRedraw(qint64 lastRedrawMs, qint64 lastRedrawCpuMs)
{
    constexpr qint64 largeRedrawCpuMs = 10;
    constexpr qint64 pauseTimesCost = 4;
    // Processor time decides whether to pause, the longer time how long: 20 ms of processor and 30
    // ms on the clock give 120 ms.
    return lastRedrawCpuMs >= largeRedrawCpuMs
               ? pauseTimesCost * qMax(lastRedrawMs, lastRedrawCpuMs)
               : 0;
}

qint64 redrawSpacing(int refreshInterval, qint64 lastRedrawMs, qint64 lastRedrawCpuMs)
{
    return qMax<qint64>(refreshInterval, pauseAfterRedraw(lastRedrawMs, lastRedrawCpuMs));
}

bool restartReceiveSound(bool playing, qint64 nowMs, qint64 startedMs)
{
    return !playing || nowMs - startedMs > 66;
}

} // namespace ReceiveRules
