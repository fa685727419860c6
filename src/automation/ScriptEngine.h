#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class TerminalCore;

// The automation interface: the operations through which other programs drive the terminal
// windows. The scripting events, the remote-control protocol and the HTTP command server all
// call these methods; none of them reaches into a window by itself. Holds no state.
//
// An operation on one window looks it up by its identifier and gives its own neutral result
// (False, -1, 0, empty) when no window has it; otherwise the call is marked as scripted (no
// dialog asks anything) until it returns. Exceptions pass to the caller after the mark ends.
class ScriptEngine
{
public:
    qint64 LastSerialError(qint64 id);
    qint64 LoadSetting(const QString &path);
    bool SaveSetting(qint64 id, const QString &path);
    qint64 WindowCount();
    void Quit();
    void CloseWindow(qint64 id);
    bool Connect(qint64 id);
    void Disconnect(qint64 id);
    bool IsConnected(qint64 id);
    void Write(qint64 id, const QByteArray &data);
    void WriteLine(qint64 id, const QByteArray &data);
    void Poll(qint64 id);
    QByteArray Read(qint64 id, qint64 count);
    QByteArray ReadAll(qint64 id);
    qint64 BytesAvailable(qint64 id);
    QByteArray LookAhead(qint64 id);
    void ClearBuffer(qint64 id);
    void SendBreak(qint64 id);
    void FlushPort(qint64 id);
    void ResetPort(qint64 id);
    bool GetDTR(qint64 id);
    bool GetRTS(qint64 id);
    void SetDTR(qint64 id, bool state);
    void SetRTS(qint64 id, bool state);
    bool SendTextFile(qint64 id, const QString &path);
    bool CaptureStart(qint64 id, const QString &path);
    void CaptureStop(qint64 id);
    void CapturePause(qint64 id);
    void CaptureResume(qint64 id);
    qint64 NewWindow();
    qint64 BytesLeftToSend(qint64 id);
    qint64 WindowID(qint64 index);
    QString WindowName(qint64 index);
    qint64 IndexOfWindowID(qint64 id);
    void RescanSerialPorts();
    qint64 SerialPortCount();
    QString SerialPortName(qint64 index);
    qint64 GetCurrentSerialPort(qint64 id);
    bool SetCurrentSerialPort(qint64 id, qint64 index);
    QString GetParameter(qint64 id, const QString &name);
    bool SetParameter(qint64 id, const QString &name, const QString &value);
    bool GetDSR(qint64 id);
    bool GetCTS(qint64 id);
    bool GetDCD(qint64 id);
    bool GetRI(qint64 id);
    QString BrenvaleVersion();
    QString GetAllParameters(qint64 id);
    // False, and nothing sent, for text that is not hex digits and blanks.
    void WriteHex(qint64 id, const QString &hexText);
    QString ReadHex(qint64 id, qint64 count);
    QString ReadAllHex(qint64 id);
    QString LookAheadHex(qint64 id);
    qint64 WindowIDfromName(const QString &name);
    bool Print(qint64 id);
    void ShowWindow(qint64 id);
    qint64 GetFrontmostWindow();
    void PauseDisplay(qint64 id, bool pause);
    void SetBreak(qint64 id, bool state);
    bool GetBreak(qint64 id);
    bool CaptureAppend(qint64 id, const QString &path);
    void SetFrontmostWindow(qint64 id, bool toFront);
    void Receive(qint64 id, const QByteArray &data);
    void DisplayAppend(qint64 id, const QByteArray &text);
    void DisplayClear(qint64 id);
    void DisplayOn(qint64 id);
    void DisplayOff(qint64 id);
    bool SendFiles(qint64 id, const QStringList &paths, qint64 mode);
    bool ReceiveFiles(qint64 id, const QString &path, qint64 mode);
    qint64 FileTransferStatus(qint64 id);

    // The terminal whose window is registered under the identifier, or nothing.
    static TerminalCore *terminal(qint64 id);

    // What the windows hold to send may grow this far; past it, the front ends take no further
    // writes (they stop reading requests, or let the caller wait) until sending makes room, so
    // that a peer that does not read cannot make the program grow without bound.
    static constexpr qint64 sendBacklogLimit = 4 * 1024 * 1024;
    // The bytes all windows hold to send.
    static qint64 SendBacklog();
    static bool SendQueuesFull() { return SendBacklog() > sendBacklogLimit; }
    // A path argument as a file: an absolute path, cleaned; empty for text that names no
    // possible location (empty, relative, or holding a NUL).
    static QString fileReference(const QString &path);

private:
    template<typename R, typename F>
    R perWindow(qint64 id, R missing, F &&operation);
    template<typename F>
    void perWindow(qint64 id, F &&operation);
};
