#pragma once

#include "terminal/SetMember.h"

#include <memory>

class LED;
class QLabel;
class ToolButtonCanvas;
class winTerm;
struct StatusInputs;

// The window's status bar: its texts, the activity and line lamps, and what a click on them does.
class WindowStatusBar
{
public:
    using labLineStatMember = SetMember<QLabel>;
    using LEDStatMember = SetMember<LED>;

    explicit WindowStatusBar(winTerm &window);
    ~WindowStatusBar();

    StatusInputs statusInputs() const;
    void SetStatusLabels();
    // Empties the status texts; the next tick writes them again.
    void clearStatusLabels();
    void SetRXTXLEDs();
    void SetLED(int index, bool on, bool force);
    // The transmit lamp's state as its lamp codes (0 sent since the last tick).
    int ledTX() const { return mLEDTX; }
    void setLedTX(int state) { mLEDTX = state; }

    // --- The form's handlers ---
    bool labTX_MouseDown(QLabel *label, int x, int y);
    void labTX_MouseUp(QLabel *label, int x, int y);
    bool LEDTX_MouseDown(LED *lamp, int x, int y);
    void LEDTX_MouseUp(LED *lamp, int x, int y);
    bool labLineStat_MouseDown(labLineStatMember *label, int x, int y);
    void labLineStat_MouseUp(labLineStatMember *label, int x, int y);
    bool LEDStat_MouseDown(LEDStatMember *lamp, int x, int y);
    void LEDStat_MouseUp(LEDStatMember *lamp, int x, int y);
    void popStatus_Action(ToolButtonCanvas *button);

private:
    winTerm &w;
    // What the status texts show now, so that a tick with nothing new composes nothing.
    std::unique_ptr<StatusInputs> mShownStatus;
    int mLEDTX = 1;
};
