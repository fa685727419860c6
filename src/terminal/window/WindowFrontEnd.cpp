/*
 * Forwards calls made through the TerminalFrontEnd interface to the terminal window, or to the
 * part of it that does the work: views, connection, receive, transmit, capture, transfer or
 * printing. Nothing is stored here between calls, so a getter reports what the window's part
 * answers at that moment. A few methods add a step of their own: DisplayAppend() checks the viewer
 * mode, ShowWindow() defers activation, lineEnd() translates a newline and queuedBytes() covers an
 * absent sender.
 */
#include "terminal/window/WindowFrontEnd.h"
#include "core/TerminalCore.h"

#include "common/Globals.h"
#include "terminal/window/TxSender.h"
#include "terminal/window/WindowCapture.h"
#include "terminal/window/WindowChart.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/WindowPrinting.h"
#include "terminal/window/WindowReceive.h"
#include "terminal/window/WindowTransfer.h"
#include "terminal/window/WindowTransmit.h"
#include "terminal/window/winTerm.h"
#include "transfer/FileTransferState.h"
#include "transmit/EnterKeyEmulation.h"

#include <QTimer>

namespace {
// Activation of the application through the window waits this long after the window is shown.
constexpr int bringToFrontDelayMs = 200;
} // namespace

// Reaches the window's own Close(), which takes the quitting flag and is distinct from
// QWidget::close(); its answer goes back to the caller.
bool WindowFrontEnd::Close(bool appQuitting)
{
    return w.Close(appQuitting);
}

// Shows and raises the window at once and then returns; activation, when asked for, runs from the
// event loop at least 200 ms later. The lambda captures the window pointer rather than this, so it
// never touches the front end object.
void WindowFrontEnd::ShowWindow(bool bringToFront)
{
    w.show();
    w.raise();
    // The window is the timer's context: one closed meanwhile cancels the call.
    if (bringToFront)
        QTimer::singleShot(bringToFrontDelayMs, &w,
                           [window = &w] { Globals::BringToFront(window); });
}

bool WindowFrontEnd::DoPrint(bool showDialog)
{
    return w.printing().DoPrint(showDialog);
}

bool WindowFrontEnd::SaveSettings(const QString &name, bool newFile, bool defaultFile)
{
    return w.SaveSettings(name, newFile, defaultFile);
}

void WindowFrontEnd::DoClear()
{
    w.dataViews().DoClear();
}

void WindowFrontEnd::DoPauseDisplay(bool value)
{
    w.dataViews().DoPauseDisplay(value);
}

void WindowFrontEnd::DisplayAppend(const QByteArray &text)
{
    // Text that arrives while ViewerMode is not 0 is dropped here, not queued: with mode 1,
    // neither append below runs.
    if (w.core().settings().view.ViewerMode != 0)
        return;
    // With keyword formatting on, the text goes first and an empty append follows it, so one call
    // here makes two calls to AppendTextData().
    w.dataViews().AppendTextData(text);
    if (w.core().settings().receive.UseKeywordFormatting)
        w.dataViews().AppendTextData(QByteArray());
}

void WindowFrontEnd::DisplayClear()
{
    // Unlike DisplayAppend(), clearing ignores ViewerMode and hands empty data to the plain, hex,
    // chart and raster displays alike. DisplayRaster() refills its whole picture with the
    // background colour, which wipes the lines drawn earlier.
    w.dataViews().DisplayPlain(QByteArray());
    w.dataViews().DisplayHex(QByteArray());
    w.chart().DisplayChart(QByteArray(), false);
    w.dataViews().DisplayRaster(QByteArray());
}

void WindowFrontEnd::setDisplayOn(bool on)
{
    w.dataViews().setDisplayOn(on);
}

// Returns the window's data port, not the WindowConnection part that w.connection() gives. Inside
// this class the two share a name, so the w. prefix decides which one is meant.
DataConnection *WindowFrontEnd::connection() const
{
    return w.tPort();
}

void WindowFrontEnd::DoConnect()
{
    w.connection().DoConnect();
}

void WindowFrontEnd::DoDisconnect()
{
    w.connection().DoDisconnect();
}

void WindowFrontEnd::SetPortOptions()
{
    w.connection().SetPortOptions();
}

void WindowFrontEnd::SendBreak(double seconds)
{
    w.connection().SendBreak(seconds);
}

void WindowFrontEnd::DoSetBreak()
{
    w.connection().DoSetBreak();
}

void WindowFrontEnd::DoClearBreak()
{
    w.connection().DoClearBreak();
}

void WindowFrontEnd::DoFlush()
{
    w.connection().DoFlush();
}

void WindowFrontEnd::DoReset()
{
    w.connection().DoReset();
}

bool WindowFrontEnd::GetDTR() const
{
    return w.connection().GetDTR();
}

bool WindowFrontEnd::GetRTS() const
{
    return w.connection().GetRTS();
}

bool WindowFrontEnd::GetDSR() const
{
    return w.connection().GetDSR();
}

bool WindowFrontEnd::GetCTS() const
{
    return w.connection().GetCTS();
}

bool WindowFrontEnd::GetDCD() const
{
    return w.connection().GetDCD();
}

bool WindowFrontEnd::GetRI() const
{
    return w.connection().GetRI();
}

void WindowFrontEnd::SetDTR(bool state)
{
    w.connection().SetDTR(state);
}

void WindowFrontEnd::SetRTS(bool state)
{
    w.connection().SetRTS(state);
}

void WindowFrontEnd::GetReceivedData(const QByteArray &text)
{
    w.receive().GetReceivedData(text);
}

void WindowFrontEnd::Receive(const QByteArray &text)
{
    w.receive().Receive(text);
}

void WindowFrontEnd::Send(const QByteArray &data, bool allowLocalEcho, bool startNow,
                          bool suppressProgress, bool skipAutoMacros)
{
    w.transmit().Send(data, allowLocalEcho, startNow, suppressProgress, skipAutoMacros);
}

// Runs a single line feed through the Enter-key emulation, using the sender's enter setting and
// the key modifiers the transmit part reports. The bytes can therefore differ from one call to the
// next.
QByteArray WindowFrontEnd::lineEnd() const
{
    return EnterKeyEmulation::EmulateEnterKey(QByteArray("\n"),
                                              w.transmit().txSender()->settings.enter,
                                              w.transmit().currentKeyModifiers());
}

// Zero means either that nothing is queued or that the window has no sender.
qint64 WindowFrontEnd::queuedBytes() const
{
    return w.transmit().txSender() ? w.transmit().txSender()->queuedBytes() : 0;
}

void WindowFrontEnd::SendTextFile(const QString &path)
{
    w.transmit().SendTextFile(path);
}

bool WindowFrontEnd::StartCapture(const QString &file, bool append)
{
    return w.capture().StartCapture(file, append);
}

void WindowFrontEnd::StopCapture()
{
    w.capture().StopCapture();
}

void WindowFrontEnd::PauseCapture()
{
    w.capture().PauseCapture();
}

void WindowFrontEnd::ResumeCapture()
{
    w.capture().ResumeCapture();
}

QString WindowFrontEnd::RetrieveSettings(bool omitWindowPos, bool omitPort)
{
    return w.RetrieveSettings(omitWindowPos, omitPort);
}

bool WindowFrontEnd::ParameterExists(const QString &name)
{
    return w.ParameterExists(name);
}

bool WindowFrontEnd::SetParameter(const QString &name, const QString &value)
{
    return w.SetParameter(name, value);
}

// This is the window's settings binding, a different object from the core settings that
// DisplayAppend() reads through w.core().
SettingsBinding &WindowFrontEnd::settingsBinding()
{
    return w.settings();
}

bool WindowFrontEnd::SendFiles(const QStringList &files, int mode)
{
    return w.transfer().SendFiles(files, mode);
}

bool WindowFrontEnd::ReceiveFiles(const QString &target, int mode)
{
    return w.transfer().ReceiveFiles(target, mode);
}

// Writes to the window's file transfer state only; no transfer is started from here.
void WindowFrontEnd::rememberSentFiles(const QStringList &files)
{
    w.fileTransfer().setFiles(files);
}

void WindowFrontEnd::rememberReceiveTarget(const QString &target)
{
    w.fileTransfer().setReceiveFolderitem(target);
}

int WindowFrontEnd::FileXferStatus() const
{
    return w.transfer().FileXferStatus();
}

bool WindowFrontEnd::FileXferRunning() const
{
    return w.transfer().FileXferRunning();
}
