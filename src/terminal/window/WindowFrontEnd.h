/*
 * Declares the adapter that lets code holding a TerminalFrontEnd drive one terminal window without
 * knowing winTerm. Calls enter through the virtual methods and leave through the single window
 * reference, which is the only state. The class is final, so these overrides are the last word on
 * how the interface behaves for a window.
 */
#pragma once

#include "core/TerminalFrontEnd.h"

// A forward declaration is enough because only a reference is held here; the window's full type is
// needed just where the methods are defined.
class winTerm;

// The terminal window as its core and automation see it: each entry is the window's own step.
class WindowFrontEnd final : public TerminalFrontEnd
{
public:
    // Only binds the reference and calls nothing on the window, so it can run while the window is
    // still being constructed.
    explicit WindowFrontEnd(winTerm &window)
        : w(window)
    {}

    bool Close(bool appQuitting) override;
    void ShowWindow(bool bringToFront) override;
    bool DoPrint(bool showDialog) override;
    bool SaveSettings(const QString &name, bool newFile, bool defaultFile) override;

    void DoClear() override;
    void DoPauseDisplay(bool value) override;
    // Has an effect only when the viewer mode is 0.
    void DisplayAppend(const QByteArray &text) override;
    void DisplayClear() override;
    void setDisplayOn(bool on) override;

    DataConnection *connection() const override;
    void DoConnect() override;
    void DoDisconnect() override;
    void SetPortOptions() override;
    void SendBreak(double seconds) override;
    void DoSetBreak() override;
    void DoClearBreak() override;
    void DoFlush() override;
    void DoReset() override;
    bool GetDTR() const override;
    bool GetRTS() const override;
    bool GetDSR() const override;
    bool GetCTS() const override;
    bool GetDCD() const override;
    bool GetRI() const override;
    void SetDTR(bool state) override;
    void SetRTS(bool state) override;

    void GetReceivedData(const QByteArray &text) override;
    void Receive(const QByteArray &text) override;
    void Send(const QByteArray &data, bool allowLocalEcho, bool startNow, bool suppressProgress,
              bool skipAutoMacros) override;
    QByteArray lineEnd() const override;
    qint64 queuedBytes() const override;
    void SendTextFile(const QString &path) override;

    bool StartCapture(const QString &file, bool append) override;
    void StopCapture() override;
    void PauseCapture() override;
    void ResumeCapture() override;

    QString RetrieveSettings(bool omitWindowPos, bool omitPort) override;
    bool ParameterExists(const QString &name) override;
    bool SetParameter(const QString &name, const QString &value) override;
    SettingsBinding &settingsBinding() override;

    bool SendFiles(const QStringList &files, int mode) override;
    bool ReceiveFiles(const QString &target, int mode) override;
    void rememberSentFiles(const QStringList &files) override;
    void rememberReceiveTarget(const QString &target) override;
    int FileXferStatus() const override;
    bool FileXferRunning() const override;

private:
    // Not owned: the window must outlive this object. Being a reference, it can't be null or
    // pointed at another window, and const methods can still call non-const members through it.
    winTerm &w;
};
