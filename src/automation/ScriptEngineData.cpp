// Operations on a window's connection, its lines and its data, as text and as hex text.
#include "automation/ScriptEngineFrame.h"

#include "connection/DataConnection.h"
#include "stores/AppState.h"

namespace {

// Needs both a connection object and the open flag. The object is tested first, so after a true
// result callers here use connection() without a test of their own.
bool portOpen(const TerminalCore &t)
{
    return t.frontEnd()->connection() && t.link().PortOpen;
}

// A scripted write is sent like data the user sends (echo, macros, progress), with the
// transmit thread started within the call; an open port is then polled once.
void sendScripted(TerminalCore &t, const QByteArray &data)
{
    t.frontEnd()->Send(data, true, true, false, false);
    // Tested after the send, so the poll goes by the state the port has then; with a closed port
    // the data still goes to Send(), but nothing is polled.
    if (portOpen(t))
        t.frontEnd()->connection()->Poll();
}

} // namespace

qint64 ScriptEngine::LastSerialError(qint64 id)
{
    // The type of the neutral value sets the return type of perWindow: a plain 0 would make it int
    // and narrow the result on its way out. The other qint64 operations write qint64(0) for the
    // same reason.
    return perWindow(id, qint64(0),
                     [](TerminalCore &t) { return qint64(t.link().LastSerialConnectionError); });
}

bool ScriptEngine::Connect(qint64 id)
{
    return perWindow(id, false, [](TerminalCore &t) {
        // An open port counts as success and is not connected again.
        if (t.link().PortOpen)
            return true;
        t.frontEnd()->DoConnect();
        // The flag is read again after the attempt, so a port that opens only after this call has
        // returned is reported as false.
        return t.link().PortOpen;
    });
}

void ScriptEngine::Disconnect(qint64 id)
{
    perWindow(id, [](TerminalCore &t) { t.frontEnd()->DoDisconnect(); });
}

bool ScriptEngine::IsConnected(qint64 id)
{
    return perWindow(id, false, [](TerminalCore &t) { return portOpen(t); });
}

void ScriptEngine::Write(qint64 id, const QByteArray &data)
{
    // Capturing by reference is fine, here and below, because perWindow runs the operation before
    // it returns.
    perWindow(id, [&data](TerminalCore &t) { sendScripted(t, data); });
}

void ScriptEngine::WriteLine(qint64 id, const QByteArray &data)
{
    // The window's own line end is joined to the data first, so both go out in one Send(): "AT"
    // with a one-byte line end is a single send of three bytes.
    perWindow(id, [&data](TerminalCore &t) { sendScripted(t, data + t.frontEnd()->lineEnd()); });
}

void ScriptEngine::Poll(qint64 id)
{
    perWindow(id, [](TerminalCore &t) {
        // The connection is polled before received data is handled, so that the second step can
        // see what the poll brought. That step also runs with a closed port; its array is empty
        // because this call has no bytes of its own to add.
        if (portOpen(t))
            t.frontEnd()->connection()->Poll();
        t.frontEnd()->GetReceivedData(QByteArray());
    });
}

QByteArray ScriptEngine::Read(qint64 id, qint64 count)
{
    // The count is passed on as it came; a negative or too large one is left to ReadRXBuffer().
    return perWindow(id, QByteArray(), [count](TerminalCore &t) { return t.ReadRXBuffer(count); });
}

QByteArray ScriptEngine::ReadAll(qint64 id)
{
    return perWindow(id, QByteArray(), [](TerminalCore &t) { return t.ReadAllRXBuffer(); });
}

qint64 ScriptEngine::BytesAvailable(qint64 id)
{
    return perWindow(id, qint64(0), [](TerminalCore &t) { return t.RXBufferLength(); });
}

QByteArray ScriptEngine::LookAhead(qint64 id)
{
    return perWindow(id, QByteArray(), [](TerminalCore &t) { return t.LookAheadRXBuffer(); });
}

void ScriptEngine::ClearBuffer(qint64 id)
{
    perWindow(id, [](TerminalCore &t) { t.frontEnd()->DoClear(); });
}

void ScriptEngine::SendBreak(qint64 id)
{
    perWindow(id, [](TerminalCore &t) { t.frontEnd()->SendBreak(0); });
}

void ScriptEngine::FlushPort(qint64 id)
{
    perWindow(id, [](TerminalCore &t) { t.frontEnd()->DoFlush(); });
}

void ScriptEngine::ResetPort(qint64 id)
{
    perWindow(id, [](TerminalCore &t) { t.frontEnd()->DoReset(); });
}

bool ScriptEngine::GetDTR(qint64 id)
{
    // False means either that the line is off or that no window has the identifier; the result
    // does not tell them apart. The same holds for the other line queries.
    return perWindow(id, false, [](TerminalCore &t) { return t.frontEnd()->GetDTR(); });
}

bool ScriptEngine::GetRTS(qint64 id)
{
    return perWindow(id, false, [](TerminalCore &t) { return t.frontEnd()->GetRTS(); });
}

void ScriptEngine::SetDTR(qint64 id, bool state)
{
    perWindow(id, [state](TerminalCore &t) { t.frontEnd()->SetDTR(state); });
}

void ScriptEngine::SetRTS(qint64 id, bool state)
{
    perWindow(id, [state](TerminalCore &t) { t.frontEnd()->SetRTS(state); });
}

qint64 ScriptEngine::BytesLeftToSend(qint64 id)
{
    return perWindow(id, qint64(0), [](TerminalCore &t) {
        // With a closed port the answer is 0, whatever the counter still holds, so a script that
        // waits for 0 does not hang on a lost connection.
        return qint64(portOpen(t) ? t.tx().BytesLeftToSend : 0);
    });
}

bool ScriptEngine::GetDSR(qint64 id)
{
    return perWindow(id, false, [](TerminalCore &t) { return t.frontEnd()->GetDSR(); });
}

bool ScriptEngine::GetCTS(qint64 id)
{
    return perWindow(id, false, [](TerminalCore &t) { return t.frontEnd()->GetCTS(); });
}

bool ScriptEngine::GetDCD(qint64 id)
{
    return perWindow(id, false, [](TerminalCore &t) { return t.frontEnd()->GetDCD(); });
}

bool ScriptEngine::GetRI(qint64 id)
{
    return perWindow(id, false, [](TerminalCore &t) { return t.frontEnd()->GetRI(); });
}

// Any text is sent: what is not hex turns into bytes by the pairing rule of AppState::plain.
void ScriptEngine::WriteHex(qint64 id, const QString &hexText)
{
    perWindow(id, [&hexText](TerminalCore &t) { sendScripted(t, AppState::plain(hexText)); });
}

QString ScriptEngine::ReadHex(qint64 id, qint64 count)
{
    return perWindow(id, QString(), [count](TerminalCore &t) {
        // The count is in bytes, taken before the conversion: 4 asks for four bytes, not four hex
        // digits.
        return AppState::hexadecimal(t.ReadRXBuffer(count));
    });
}

QString ScriptEngine::ReadAllHex(qint64 id)
{
    // Draws on the same buffer as ReadAll(), through the same call; only the form of the result
    // differs. A script that mixes text and hex reads is therefore reading one stream.
    return perWindow(id, QString(),
                     [](TerminalCore &t) { return AppState::hexadecimal(t.ReadAllRXBuffer()); });
}

QString ScriptEngine::LookAheadHex(qint64 id)
{
    // An empty result can mean an empty buffer or an unknown window.
    return perWindow(id, QString(),
                     [](TerminalCore &t) { return AppState::hexadecimal(t.LookAheadRXBuffer()); });
}

void ScriptEngine::SetBreak(qint64 id, bool state)
{
    perWindow(id, [state](TerminalCore &t) {
        // Setting and clearing are two separate front-end calls, and one of them is made each
        // time, even if the break already has the wanted state.
        state ? t.frontEnd()->DoSetBreak() : t.frontEnd()->DoClearBreak();
    });
}

bool ScriptEngine::GetBreak(qint64 id)
{
    // Reads the flag kept in the flow state, unlike the line queries above, which ask the front
    // end.
    return perWindow(id, false, [](TerminalCore &t) { return t.flow().BreakIsSet; });
}
