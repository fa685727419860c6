// Operations on a window's connection, its lines and its data, as text and as hex text.
#include "automation/ScriptEngineFrame.h"

#include "connection/DataConnection.h"
#include "receive/CircularStringBuffer.h"
#include "stores/AppState.h"
#include "terminal/window/TxSender.h"
#include "transmit/EnterKeyEmulation.h"

namespace {

bool portOpen(const winTerm &w)
{
    return w.tPort() && w.PortOpen;
}

// A scripted write is sent like data the user sends (echo, macros, progress), with the
// transmit thread started within the call; an open port is then polled once.
void sendScripted(winTerm &w, const QByteArray &data)
{
    w.Send(data, true, true, false, false);
    if (portOpen(w))
        w.tPort()->Poll();
}

// Reads that remove data mark the view for one redraw on the next pass of the event loop, so
// that a script reading in small pieces does not redraw the whole buffer per piece.
QByteArray takeFromBuffer(winTerm &w, qint64 count)
{
    if (!w.RXBuffer || count < 0)
        return QByteArray();
    const QByteArray taken = w.RXBuffer->Read(count);
    w.DoRefreshLater();
    return taken;
}

QByteArray takeAll(winTerm &w)
{
    if (!w.RXBuffer)
        return QByteArray();
    const QByteArray taken = w.RXBuffer->ReadAll();
    w.DoRefreshLater();
    return taken;
}

QByteArray heldBytes(const winTerm &w)
{
    return w.RXBuffer ? w.RXBuffer->Data() : QByteArray();
}

} // namespace

qint64 ScriptEngine::LastSerialError(qint64 id)
{
    return perWindow(id, qint64(0), [](winTerm &w) { return qint64(w.LastSerialConnectionError); });
}

bool ScriptEngine::Connect(qint64 id)
{
    return perWindow(id, false, [](winTerm &w) {
        if (w.PortOpen)
            return true;
        w.DoConnect();
        return w.PortOpen;
    });
}

void ScriptEngine::Disconnect(qint64 id)
{
    perWindow(id, [](winTerm &w) { w.DoDisconnect(); });
}

bool ScriptEngine::IsConnected(qint64 id)
{
    return perWindow(id, false, [](winTerm &w) { return portOpen(w); });
}

void ScriptEngine::Write(qint64 id, const QByteArray &data)
{
    perWindow(id, [&data](winTerm &w) { sendScripted(w, data); });
}

void ScriptEngine::WriteLine(qint64 id, const QByteArray &data)
{
    perWindow(id, [&data](winTerm &w) {
        const QByteArray lineEnd = EnterKeyEmulation::EmulateEnterKey(
            QByteArray("\n"), w.txSender()->settings.enter, w.currentKeyModifiers());
        sendScripted(w, data + lineEnd);
    });
}

void ScriptEngine::Poll(qint64 id)
{
    perWindow(id, [](winTerm &w) {
        if (portOpen(w))
            w.tPort()->Poll();
        w.GetReceivedData(QByteArray());
    });
}

QByteArray ScriptEngine::Read(qint64 id, qint64 count)
{
    return perWindow(id, QByteArray(), [count](winTerm &w) { return takeFromBuffer(w, count); });
}

QByteArray ScriptEngine::ReadAll(qint64 id)
{
    return perWindow(id, QByteArray(), [](winTerm &w) { return takeAll(w); });
}

qint64 ScriptEngine::BytesAvailable(qint64 id)
{
    return perWindow(id, qint64(0),
                     [](winTerm &w) { return qint64(w.RXBuffer ? w.RXBuffer->DataLength() : 0); });
}

QByteArray ScriptEngine::LookAhead(qint64 id)
{
    return perWindow(id, QByteArray(), [](winTerm &w) { return heldBytes(w); });
}

void ScriptEngine::ClearBuffer(qint64 id)
{
    perWindow(id, [](winTerm &w) { w.DoClear(); });
}

void ScriptEngine::SendBreak(qint64 id)
{
    perWindow(id, [](winTerm &w) { w.SendBreak(0); });
}

void ScriptEngine::FlushPort(qint64 id)
{
    perWindow(id, [](winTerm &w) { w.DoFlush(); });
}

void ScriptEngine::ResetPort(qint64 id)
{
    perWindow(id, [](winTerm &w) { w.DoReset(); });
}

bool ScriptEngine::GetDTR(qint64 id)
{
    return perWindow(id, false, [](winTerm &w) { return w.GetDTR(); });
}

bool ScriptEngine::GetRTS(qint64 id)
{
    return perWindow(id, false, [](winTerm &w) { return w.GetRTS(); });
}

void ScriptEngine::SetDTR(qint64 id, bool state)
{
    perWindow(id, [state](winTerm &w) { w.SetDTR(state); });
}

void ScriptEngine::SetRTS(qint64 id, bool state)
{
    perWindow(id, [state](winTerm &w) { w.SetRTS(state); });
}

qint64 ScriptEngine::BytesLeftToSend(qint64 id)
{
    return perWindow(id, qint64(0),
                     [](winTerm &w) { return qint64(portOpen(w) ? w.BytesLeftToSend : 0); });
}

bool ScriptEngine::GetDSR(qint64 id)
{
    return perWindow(id, false, [](winTerm &w) { return w.GetDSR(); });
}

bool ScriptEngine::GetCTS(qint64 id)
{
    return perWindow(id, false, [](winTerm &w) { return w.GetCTS(); });
}

bool ScriptEngine::GetDCD(qint64 id)
{
    return perWindow(id, false, [](winTerm &w) { return w.GetDCD(); });
}

bool ScriptEngine::GetRI(qint64 id)
{
    return perWindow(id, false, [](winTerm &w) { return w.GetRI(); });
}

// Any text is sent: what is not hex turns into bytes by the pairing rule of AppState::plain.
void ScriptEngine::WriteHex(qint64 id, const QString &hexText)
{
    perWindow(id, [&hexText](winTerm &w) { sendScripted(w, AppState::plain(hexText)); });
}

QString ScriptEngine::ReadHex(qint64 id, qint64 count)
{
    return perWindow(id, QString(),
                     [count](winTerm &w) { return AppState::hexadecimal(takeFromBuffer(w, count)); });
}

QString ScriptEngine::ReadAllHex(qint64 id)
{
    return perWindow(id, QString(), [](winTerm &w) { return AppState::hexadecimal(takeAll(w)); });
}

QString ScriptEngine::LookAheadHex(qint64 id)
{
    return perWindow(id, QString(), [](winTerm &w) { return AppState::hexadecimal(heldBytes(w)); });
}

void ScriptEngine::SetBreak(qint64 id, bool state)
{
    perWindow(id, [state](winTerm &w) { state ? w.DoSetBreak() : w.DoClearBreak(); });
}

bool ScriptEngine::GetBreak(qint64 id)
{
    return perWindow(id, false, [](winTerm &w) { return w.BreakIsSet; });
}
