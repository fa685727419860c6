#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class DataConnection;
class SettingsBinding;

// What a terminal's core and automation ask of the window that shows the terminal. The window
// implements it; the core holds it. The connection, receive, transmit, capture and transfer
// entries are here only while those steps still run in the window: each leaves this interface
// when its part moves into the core.
class TerminalFrontEnd
{
public:
    virtual ~TerminalFrontEnd() = default;

    // The window itself.
    virtual bool Close(bool appQuitting) = 0;
    // Shows the window over the others; with bringToFront the application comes to the front too.
    virtual void ShowWindow(bool bringToFront) = 0;
    virtual bool DoPrint(bool showDialog) = 0;
    virtual bool SaveSettings(const QString &name, bool newFile, bool defaultFile) = 0;

    // The views.
    virtual void DoClear() = 0;
    virtual void DoPauseDisplay(bool value) = 0;
    // Appends text to the plain view only, as if displayed, without touching the buffer.
    virtual void DisplayAppend(const QByteArray &text) = 0;
    // Empties every view; the buffer keeps its data.
    virtual void DisplayClear() = 0;
    virtual void setDisplayOn(bool on) = 0;

    // The connection and its lines.
    virtual DataConnection *connection() const = 0;
    virtual void DoConnect() = 0;
    virtual void DoDisconnect() = 0;
    virtual void SetPortOptions() = 0;
    virtual void SendBreak(double seconds) = 0;
    virtual void DoSetBreak() = 0;
    virtual void DoClearBreak() = 0;
    virtual void DoFlush() = 0;
    virtual void DoReset() = 0;
    virtual bool GetDTR() const = 0;
    virtual bool GetRTS() const = 0;
    virtual bool GetDSR() const = 0;
    virtual bool GetCTS() const = 0;
    virtual bool GetDCD() const = 0;
    virtual bool GetRI() const = 0;
    virtual void SetDTR(bool state) = 0;
    virtual void SetRTS(bool state) = 0;

    // Receive and transmit.
    virtual void GetReceivedData(const QByteArray &text) = 0;
    virtual void Receive(const QByteArray &text) = 0;
    virtual void Send(const QByteArray &data, bool allowLocalEcho, bool startNow,
                      bool suppressProgress, bool skipAutoMacros) = 0;
    // The line end the Enter key sends now, for a line written by automation.
    virtual QByteArray lineEnd() const = 0;
    // The bytes waiting to be sent: the queue, the data thread's block and the connection's.
    virtual qint64 queuedBytes() const = 0;
    virtual void SendTextFile(const QString &path) = 0;

    // Capture.
    virtual bool StartCapture(const QString &file, bool append) = 0;
    virtual void StopCapture() = 0;
    virtual void PauseCapture() = 0;
    virtual void ResumeCapture() = 0;

    // Settings by key.
    virtual QString RetrieveSettings(bool omitWindowPos, bool omitPort) = 0;
    virtual bool ParameterExists(const QString &name) = 0;
    virtual bool SetParameter(const QString &name, const QString &value) = 0;
    virtual SettingsBinding &settingsBinding() = 0;

    // File transfers; the files and target are remembered for Send Again and Receive Again.
    virtual bool SendFiles(const QStringList &files, int mode) = 0;
    virtual bool ReceiveFiles(const QString &target, int mode) = 0;
    virtual void rememberSentFiles(const QStringList &files) = 0;
    virtual void rememberReceiveTarget(const QString &target) = 0;
    virtual int FileXferStatus() const = 0;
    virtual bool FileXferRunning() const = 0;
};
