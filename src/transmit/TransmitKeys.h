#pragma once

#include "EnterKeyEmulation.h"
#include "KeyModifiers.h"

#include <QByteArray>
#include <QString>

#include <optional>

// What the window knows when a key is typed into a data view or the line-entry field.
struct KeyContext
{
    bool useScrollKeys = false; // application preference: Home/End/PgUp/PgDown scroll the view
    bool portOpen = false;
    bool tcpServerWaiting = false; // a TCP server window still without its client
    bool macroRunning = false;     // the macro thread is in any state but not running
    bool flowHalted = false;       // CTS or XOFF holds transmission
    bool blockKeystrokesWhileFlowHalted = false;
    int terminalMode = 0; // 0 raw, 1 line mode
    bool emulateSpecialKeys = false;
    bool replaceTab = false;
    int tabSpaces = 0;
    EnterKeySettings enter;
};

struct KeyOutcome
{
    enum class Action {
        LeaveToView, // not consumed: the view (or field) handles the key itself
        Beep,        // refused: beep, nothing sent
        ToLineMode,  // line mode: focus the line field and offer it the key (LineModeKeyPressed)
        Send,        // consumed: hand bytes to the send path (bytes may be empty)
        HistoryUp,   // line field: show the next older history line
        HistoryDown, // line field: show the next newer line, or the line being typed
        SendLine,    // line field: bytes (the line and its line end) are sent, the line recorded
    };
    Action action = Action::LeaveToView;
    QByteArray bytes;

    bool consumed() const { return action != Action::LeaveToView; }
};

namespace TransmitKeys {

// Key codes of the platform's key events, as the transmit rules know them.
enum Code : char {
    Home = 1,
    KeypadEnter = 3,
    End = 4,
    Backspace = 8,
    Tab = 9,
    PageUp = 11,
    PageDown = 12,
    Return = 13,
    Escape = 27,
    Left = 28,
    Right = 29,
    Up = 30,
    Down = 31,
    Delete = 127
};

// The key text of a Qt key event: the code of a special key, the control code of Ctrl+letter,
// otherwise the typed text as UTF-8. Nothing for keys without text (function keys, modifiers)
// and for Ctrl+Shift+letter, which are the menu shortcuts.
std::optional<QByteArray> keyCode(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text);

// A key typed into a data view.
KeyOutcome KeyPressed(const QByteArray &key, KeyModifiers modifiers, const KeyContext &context);
// A key typed into the line-entry field (or passed on to it from a data view in line mode).
KeyOutcome LineModeKeyPressed(const QByteArray &key, KeyModifiers modifiers,
                              const KeyContext &context, const QString &line);

} // namespace TransmitKeys
