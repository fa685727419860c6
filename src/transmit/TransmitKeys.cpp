/*
 * Turns key events into bytes and decides what a typed key does. keyCode reduces a Qt key to a
 * one-byte code or to UTF-8 text; KeyPressed or LineModeKeyPressed then runs that key through an
 * ordered list of tests, and the first match gives the KeyOutcome. Nothing is sent here and no
 * state is kept between keys, so the caller carries out the action. Ctrl combinations share byte
 * values with special keys, which is why the order of the tests matters.
 */
#include "TransmitKeys.h"

#include <QHash>

namespace TransmitKeys {

namespace {

KeyOutcome outcome(KeyOutcome::Action action, const QByteArray &bytes = QByteArray())
{
    return KeyOutcome{action, bytes};
}

char firstByte(const QByteArray &key)
{
    // An empty key becomes 0, which equals none of the special key codes.
    return key.isEmpty() ? char(0) : key.at(0);
}

bool isScrollKey(const QByteArray &key, KeyModifiers modifiers, const KeyContext &context)
{
    // Ctrl+A arrives as 1, the same byte as Home, so a held Ctrl rules out scrolling.
    const char c = firstByte(key);
    return context.useScrollKeys && !modifiers.control &&
           (c == Home || c == End || c == PageUp || c == PageDown);
}

bool connectionRefuses(const KeyContext &context)
{
    return !context.portOpen || context.tcpServerWaiting;
}

std::optional<char> specialKeyCode(int qtKey)
{
    static const QHash<int, char> codes = {
        {Qt::Key_Return, Return}, {Qt::Key_Enter, KeypadEnter},   {Qt::Key_Tab, Tab},
        {Qt::Key_Backtab, Tab},   {Qt::Key_Backspace, Backspace}, {Qt::Key_Delete, Delete},
        {Qt::Key_Escape, Escape}, {Qt::Key_Left, Left},           {Qt::Key_Right, Right},
        {Qt::Key_Up, Up},         {Qt::Key_Down, Down},           {Qt::Key_Home, Home},
        {Qt::Key_End, End},       {Qt::Key_PageUp, PageUp},       {Qt::Key_PageDown, PageDown}};
    const auto it = codes.constFind(qtKey);
    if (it == codes.constEnd())
        return std::nullopt;
    return it.value();
}

std::optional<char> controlCode(int qtKey)
{
    // Ctrl+A gives 1 and Ctrl+Z gives 26; the cases below cover 0 and 27 to 31.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return char(qtKey - Qt::Key_A + 1);
    switch (qtKey) {
    case Qt::Key_At:
    case Qt::Key_Space:
        return char(0);
    case Qt::Key_BracketLeft:
        return char(27);
    case Qt::Key_Backslash:
        return char(28);
    case Qt::Key_BracketRight:
        return char(29);
    case Qt::Key_AsciiCircum:
        return char(30);
    case Qt::Key_Underscore:
        return char(31);
    default:
        return std::nullopt;
    }
}

QByteArray specialKeySequence(char code)
{
    switch (code) {
    case Up:
        return QByteArray("\x1b[A");
    case Down:
        return QByteArray("\x1b[B");
    case Right:
        return QByteArray("\x1b[C");
    case Left:
        return QByteArray("\x1b[D");
    case Home:
        return QByteArray("\x1b[H");
    case End:
        return QByteArray("\x1b[F");
    // Codes without a sequence here, such as Tab, Delete and PageUp, stay a single byte.
    default:
        return QByteArray(1, code);
    }
}

QByteArray controlHeld(const QByteArray &key)
{
    return firstByte(key) == Delete && key.size() == 1 ? QByteArray(1, Backspace) : key;
}

QByteArray translateRaw(const QByteArray &key, KeyModifiers modifiers, const KeyContext &context)
{
    // Ctrl goes first because Ctrl+M is 13 like Return and Ctrl+C is 3 like KeypadEnter; later
    // they would be taken for Enter keys.
    if (modifiers.control)
        return controlHeld(key);
    if (key == QByteArray(1, Return))
        return EnterKeyEmulation::EmulateEnterKey(key, context.enter, modifiers);
    if (key == QByteArray(1, KeypadEnter))
        return EnterKeyEmulation::EmulateNumPadEnterKey(key, context.enter, modifiers);
    // The size test leaves a multi-byte UTF-8 character whole.
    if (context.emulateSpecialKeys && key.size() == 1)
        return specialKeySequence(key.at(0));
    return key;
}

} // namespace

std::optional<QByteArray> keyCode(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text)
{
    // Special keys win over modifiers: Ctrl+Up still gives 30, and Shift+Tab gives the Tab code.
    if (const std::optional<char> code = specialKeyCode(qtKey))
        return QByteArray(1, *code);
    if (modifiers.testFlag(Qt::ControlModifier)) {
        const bool letter = qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z;
        if (letter && modifiers.testFlag(Qt::ShiftModifier))
            return std::nullopt;
        if (const std::optional<char> code = controlCode(qtKey))
            return QByteArray(1, *code);
    }
    if (text.isEmpty())
        return std::nullopt;
    return text.toUtf8();
}

KeyOutcome KeyPressed(const QByteArray &key, KeyModifiers modifiers, const KeyContext &context)
{
    using A = KeyOutcome::Action;
    if (isScrollKey(key, modifiers, context))
        return outcome(A::LeaveToView);
    // Refusal comes before the line mode test, so with a closed port a key beeps and does not move
    // the focus.
    if (connectionRefuses(context) || context.macroRunning)
        return outcome(A::Beep);
    if (context.flowHalted && context.blockKeystrokesWhileFlowHalted)
        return outcome(A::Beep);
    if (context.terminalMode == 1)
        return outcome(A::ToLineMode);
    QByteArray bytes = translateRaw(key, modifiers, context);
    // Replaces whatever translateRaw gave for Tab. The count is held to 0 to 32: a setting of 40
    // sends 32 spaces, while 0 or less gives an empty Send that still consumes the key.
    if (context.replaceTab && key == QByteArray(1, Tab))
        bytes = QByteArray(qBound(0, context.tabSpaces, 32), ' ');
    return outcome(A::Send, bytes);
}

KeyOutcome LineModeKeyPressed(const QByteArray &key, KeyModifiers modifiers,
                              const KeyContext &context, const QString &line)
{
    using A = KeyOutcome::Action;
    if (isScrollKey(key, modifiers, context))
        return outcome(A::LeaveToView);
    // Unlike KeyPressed, a running macro or halted flow does not refuse the key here.
    if (connectionRefuses(context))
        return outcome(A::Beep);
    if (key == QByteArray(1, Escape))
        return outcome(A::Send, key);
    // Must precede the arrow tests, since Ctrl+^ is 30 like Up. Ctrl held together with option
    // falls through: the arrows still walk the history, but the Enter keys are left to the field.
    if (modifiers.control && !modifiers.option)
        return outcome(A::Send, controlHeld(key));
    if (key == QByteArray(1, Up))
        return outcome(A::HistoryUp);
    if (key == QByteArray(1, Down))
        return outcome(A::HistoryDown);
    // An empty line is sent too, as its line end alone.
    if (!modifiers.control && key == QByteArray(1, Return))
        return outcome(A::SendLine,
                       line.toUtf8() + EnterKeyEmulation::EmulateEnterKey(
                                           QByteArray("\n"), context.enter, modifiers));
    if (!modifiers.control && key == QByteArray(1, KeypadEnter))
        return outcome(A::SendLine, line.toUtf8() + EnterKeyEmulation::EmulateNumPadEnterKey(
                                                        key, context.enter, modifiers));
    return outcome(A::LeaveToView);
}

} // namespace TransmitKeys
