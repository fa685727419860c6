#pragma once

#include "common/Picture.h"

#include <QString>
#include <QStringList>

class Menu;

// What the menus need to know of the terminal window in front, read fresh before every update.
struct TerminalMenuState
{
    bool hasDocument = false;
    int viewerMode = 0; // 0 plain text, 1 hex, 2 chart, 3 raster
    int hexSelectionStart = -1;
    bool textSelected = false; // the plain-text view has a selection
    int chartTraceCount = 0;
    int chartFirstTracePoints = 0;
    bool shiftDown = false;
    bool portOpen = false;
    int connectionType = 0; // 0 serial, 1 TCP, 2 null device
    bool flowControlCTS = false;
    bool flowControlDTR = false;
    bool breakIsSet = false;
    PictureRef rtsLamp;
    PictureRef dtrLamp;
    QStringList sentFiles; // the last send, for Send Again
    QString receiveFolder; // the last receive's target, for Receive Again
    bool captureOpen = false;
    bool captureEnabled = false;
    bool wrapPlainText = false;
    bool chartXAutoLimits = true;
    bool chartYAutoLimits = true;
    int zoomLevelX = 1;
    int zoomLevelY = 1;
    bool pauseDisplay = false;
    bool timeStamps = false;
    qint64 rxLength = 0;
    qint64 rxSize = 0; // 0 when the window has no receive buffer
};

namespace TerminalMenuEnabling {
// Enables, checks, shows and re-captions the window's items; never disables one (every item
// without automatic enabling starts each update disabled).
void apply(const TerminalMenuState &state, Menu &bar);
// "Rcv Buffer: N% full", N truncated.
QString bufferCaption(qint64 length, qint64 size);
// The items whose handlers a terminal window binds.
const QStringList &handledItems();
} // namespace TerminalMenuEnabling
