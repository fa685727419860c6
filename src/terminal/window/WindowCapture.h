#pragma once

#include <QtGlobal>

#include <memory>

class CaptureWriter;
class QByteArray;
class QDateTime;
class QIODevice;
class QString;
class winTerm;

// The window's capture file: started by the user, a settings file or the start text, paused,
// resumed and stopped; every received chunk (and sent chunk or error line, when the settings ask)
// passes it. What it writes and where lives in the window's core; this part drives it.
class WindowCapture
{
public:
    explicit WindowCapture(winTerm &window);

    void Capture(const QString &text, const QString &label, bool now);
    void Capture(const QByteArray &data, const QString &label, bool immediate);
    // The transmit path's way in: what would open a dialog waits until the transmit step ends.
    void CaptureSent(const QByteArray &data, const QString &label, bool immediate);
    // Whether received chunks must pass the capture: it is enabled or waits for its start text.
    bool captureWatching();
    // Opens the capture file (appending or created anew) and starts capturing into it.
    bool StartCapture(const QString &file, bool append);
    void StopCapture();
    void PauseCapture();
    void ResumeCapture();
    // Ask for a new capture file, or for an existing one to append to, and start capturing.
    void DoStartCapture();
    void DoAppendCapture();
    // Starts a capture without asking for a file, named after the settings file or "(Default)".
    void StartAutoCapture(bool defaultsOnly);
    // Shows the capture-file-name dialog as a sheet of the window, modal within it.
    void askCaptureFilename();
    CaptureWriter &captureWriter();
    // "Brenvale Capture (title) 2026-12-12 11-13-25-123.txt"; the last digits are the
    // monotonic clock's milliseconds, not the wall clock's.
    static QString proposedCaptureName(const QString &title, const QDateTime &now, qint64 clockMs);
    // The millisecond digits of capture file names: a monotonic counter.
    static qint64 captureCounterMs();

private:
    std::shared_ptr<QIODevice> openCaptureFile(const QString &path, bool append);
    void setCaptureDevice(std::shared_ptr<QIODevice> device);
    void writeCapture(const QByteArray &data, const QString &label, bool immediate);
    void failCapture();
    void reportCaptureError(const QString &title, const QString &explanation);

    winTerm &w;
};
