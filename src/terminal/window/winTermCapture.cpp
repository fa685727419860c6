// The window's capture file: starting, pausing, resuming and stopping it, and the writer that
// every received chunk (and sent chunk or error line, when the settings ask) passes.
#include "terminal/window/winTerm.h"

#include "capture/AutoCaptureName.h"
#include "capture/CaptureFileStream.h"
#include "capture/CaptureTrigger.h"
#include "capture/CaptureWriter.h"
#include "common/FileChooser.h"
#include "core/TerminalCore.h"
#include "stores/AppState.h"
#include "terminal/HexView.h"
#include "terminal/window/ReceiveState.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {

// The triggers are read afresh for each chunk, so a changed setting counts from the next one.
// Their text becomes UTF-8 because it is applied to raw bytes.
CaptureTrigger::Settings captureTriggers(winTerm &w)
{
    const CaptureSettings &c = w.core().settings().capture;
    CaptureTrigger::Settings t;
    t.CaptureStartTriggerEnable = c.CaptureStartTriggerEnable;
    t.CaptureStartTrigger = c.CaptureStartTrigger.toUtf8();
    t.CaptureStopTriggerEnable = c.CaptureStopTriggerEnable;
    t.CaptureStopTrigger = c.CaptureStopTrigger.toUtf8();
    return t;
}

// True only when the device took everything. A null or closed device fails even for empty data,
// and a short write counts as a failure; a CaptureFileStream judges its own writes.
bool writeAll(QIODevice *stream, const QByteArray &bytes)
{
    if (auto *file = qobject_cast<CaptureFileStream *>(stream))
        return file->writeChunk(bytes);
    return stream && stream->isOpen() && (bytes.isEmpty() || stream->write(bytes) == bytes.size());
}

// Only a CaptureFileStream can fail here; another device, or none, counts as flushed.
bool flushed(QIODevice *stream)
{
    auto *file = qobject_cast<CaptureFileStream *>(stream);
    return !file || file->flushNow();
}

// Returns null when the file cannot be opened; telling the user is left to the caller.
std::shared_ptr<QIODevice> openCaptureFile(winTerm &w, const QString &path, bool append)
{
    auto file = std::make_shared<CaptureFileStream>(path);
    if (!file->openFor(append))
        return nullptr;
    // A write that fails after the call that made it ends the capture as the call's own would.
    QObject::connect(file.get(), &CaptureFileStream::failed, &w, [&w, stream = file.get()] {
        // A late failure of a file that has since been replaced must not end the newer capture.
        // The lambda holds the plain pointer for this comparison, as a shared one would keep the
        // file alive through its own connection.
        if (w.core().capture().CaptureStream == stream)
            w.failCapture();
    });
    return file;
}

} // namespace

// The writer is made on first use and then kept from one capture to the next. Both callbacks hold
// this window and read the settings when called, so a new time stamp format applies to a running
// capture as well.
CaptureWriter &winTerm::captureWriter()
{
    if (!core().capture().writer) {
        core().capture().writer = std::make_shared<CaptureWriter>();
        core().capture().writer->timeStamp = [this] {
            const AppState *app = AppState::instance();
            return AppState::GetTimeStamp(core().settings().capture.CaptureTimeStampFormat,
                                          app ? app->Pref_DateTimeFormat : 0);
        };
        core().capture().writer->plainText = [this](const QByteArray &piece) {
            return ReceiveState::displayRules(*this).SpecialCharacterHandling(piece, true);
        };
    }
    return *core().capture().writer;
}

// The shared pointer owns the device and CaptureStream is a plain view of it. Both must change
// together, so replace the device only through here; null clears both.
void winTerm::setCaptureDevice(std::shared_ptr<QIODevice> device)
{
    core().capture().device = std::move(device);
    core().capture().CaptureStream = core().capture().device.get();
}

void winTerm::Capture(const QString &text, const QString &label, bool now)
{
    Capture(text.toUtf8(), label, now);
}

// Marks the call as part of a transmit step, in which Capture puts off an automatic start and
// reportCaptureError puts off its box. The former value is restored, not false, so that a nested
// call does not end the mark of the outer one.
void winTerm::CaptureSent(const QByteArray &data, const QString &label, bool immediate)
{
    const bool before = core().capture().capturingSent;
    core().capture().capturingSent = true;
    Capture(data, label, immediate);
    core().capture().capturingSent = before;
}

// The trigger decides which bytes count and whether the capture starts or stops with them. A start
// comes before the write and a stop after it, since StopCapture closes the file.
void winTerm::Capture(const QByteArray &data, const QString &label, bool immediate)
{
    if (data.isEmpty())
        return;
    const CaptureTrigger::Cut cut =
        CaptureTrigger::apply(data, core().capture().CaptureEnabled, captureTriggers(*this));
    // The rest of the chunk is copied into the timer call. It is written only if the start left a
    // capture running, and dropped otherwise; the call is cancelled if the window is destroyed
    // first.
    if (cut.action == CaptureTrigger::Action::Start && core().capture().capturingSent) {
        // The automatic start may ask the user; that waits for the transmit step to end.
        QTimer::singleShot(0, this, [this, rest = cut.data, label, immediate] {
            StartAutoCapture(false);
            if (core().capture().CaptureEnabled && core().capture().CaptureStream)
                writeCapture(rest, label, immediate);
        });
        return;
    }
    if (cut.action == CaptureTrigger::Action::Start)
        StartAutoCapture(false);
    // Both tests are needed: a paused capture still has its stream, and ResumeCapture sets the
    // flag without looking for one.
    if (core().capture().CaptureEnabled && core().capture().CaptureStream)
        writeCapture(cut.data, label, immediate);
    if (cut.action == CaptureTrigger::Action::Stop)
        StopCapture();
}

void winTerm::writeCapture(const QByteArray &data, const QString &label, bool immediate)
{
    const bool staysOpen = core().settings().capture.CaptureFileStaysOpen;
    // Between calls the file is closed, so it is reopened here in append mode, which keeps what
    // earlier calls wrote. A failed reopening leaves CaptureStream null for the next test.
    if (!staysOpen) {
        core().capture().CaptureStream->close();
        setCaptureDevice(openCaptureFile(*this, core().capture().CaptureFile, true));
    }
    if (!core().capture().CaptureStream) {
        failCapture();
        return;
    }
    const QByteArray out = captureWriter().write(data, label, immediate, core().settings().capture);
    // Taken over before the write is tried, so it is the writer's count and not proof of what
    // reached the file.
    core().capture().ByteCount = captureWriter().ByteCount;
    // A file that closes again after each call gets its bytes at once.
    if (!writeAll(core().capture().CaptureStream, out) ||
        (!staysOpen && !flushed(core().capture().CaptureStream))) {
        failCapture();
        return;
    }
    if (!staysOpen)
        core().capture().CaptureStream->close();
}

// A capture that cannot write any more ends, and says so, instead of losing data unnoticed.
void winTerm::failCapture()
{
    // The capture is ended first, so its state is settled before any message shows. While a script
    // runs, it ends without a box.
    StopCapture();
    if (core().flags().ScriptIsRunning)
        return;
    reportCaptureError(QStringLiteral("Capture to Text File (") + WindowTitle() + QLatin1Char(')'),
                       QStringLiteral("The capture data could not be written. Capturing will be "
                                      "stopped."));
}

// The texts are copied because the box may appear after the caller has returned. Without an
// AppState nothing is shown.
void winTerm::reportCaptureError(const QString &title, const QString &explanation)
{
    auto show = [title, explanation] {
        if (AppState *app = AppState::instance())
            app->ErrorMessage(title, QStringLiteral("An error occured."), explanation, nullptr,
                              false, 3);
    };
    // A message box must not run its own event loop inside a transmit step.
    if (core().capture().capturingSent)
        QTimer::singleShot(0, this, show);
    else
        show();
}

// The new file is opened before the old one is touched, so a failed start leaves a running capture
// as it was. An empty name returns false without a message.
bool winTerm::StartCapture(const QString &file, bool append)
{
    if (file.isEmpty())
        return false;
    std::shared_ptr<QIODevice> stream = openCaptureFile(*this, file, append);
    if (!stream) {
        if (!core().flags().ScriptIsRunning) {
            const QString title = (append ? QStringLiteral("Append to Text File (")
                                          : QStringLiteral("Capture to Text File (")) +
                                  WindowTitle() + QLatin1Char(')');
            reportCaptureError(title,
                               append ? QStringLiteral("The capture file could not be opened.")
                                      : QStringLiteral("The capture file could not be created."));
        }
        return false;
    }
    // The file of a capture already open is closed; its pending rest is not written.
    if (core().capture().CaptureStream)
        core().capture().CaptureStream->close();
    setCaptureDevice(stream);
    core().capture().CaptureFile = file;
    // Opening has already created or emptied the file, so writeCapture can append from here on.
    // The closed device stays set, because a non-null CaptureStream is what marks a capture as
    // present.
    if (!core().settings().capture.CaptureFileStaysOpen)
        core().capture().CaptureStream->close();
    captureWriter().reset();
    core().capture().ByteCount = 0;
    // Enabled last, with device, path and counters in place, so whoever follows the signal sees a
    // complete state.
    core().capture().CaptureEnabled = true;
    emit captureStateChanged();
    return true;
}

// May be called with no capture open; it then only clears the flag and still emits the signal.
void winTerm::StopCapture()
{
    noteHandler(QStringLiteral("StopCapture"), this);
    if (core().capture().CaptureStream) {
        // The pending rest goes in as a last line; a file that cannot take it is closed anyway.
        const QByteArray rest = captureWriter().flushRemainder(core().settings().capture);
        if (!rest.isEmpty()) {
            // With a file that closes after each call the stream is normally shut here, so it is
            // reopened for the last line. That needs CaptureFile, which is why the path is cleared
            // only at the end.
            if (!core().capture().CaptureStream->isOpen())
                setCaptureDevice(openCaptureFile(*this, core().capture().CaptureFile, true));
            writeAll(core().capture().CaptureStream, rest);
        }
        // Tested again because the reopening may have set the stream to null.
        if (core().capture().CaptureStream)
            core().capture().CaptureStream->close();
        setCaptureDevice(nullptr);
        core().capture().CaptureFile.clear();
    }
    core().capture().CaptureEnabled = false;
    emit captureStateChanged();
}

// Milliseconds since the first call, which itself returns about 0. The clock is shared by all
// windows and does not follow changes of the system time.
qint64 winTerm::captureCounterMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

QString winTerm::proposedCaptureName(const QString &title, const QDateTime &now, qint64 clockMs)
{
    return AutoCaptureName::proposed(title, AutoCaptureName::dateTime(now, clockMs));
}

namespace {

// The window's own last folder comes first, then the application's; empty when neither is known.
QString captureStartFolder(const winTerm &w)
{
    if (!w.dialogMemory().LastCaptureFolder().isEmpty())
        return w.dialogMemory().LastCaptureFolder();
    const AppState *app = AppState::instance();
    return app ? app->LastCaptureFolder : QString();
}

// Stores the folder for this window and for the application, so a window without one of its own
// starts there. "/data/logs/a.txt" leaves "/data/logs".
void rememberCaptureFolder(winTerm &w, const QString &file)
{
    w.dialogMemory().setLastCaptureFolder(QFileInfo(file).absolutePath());
    if (AppState *app = AppState::instance())
        app->LastCaptureFolder = w.dialogMemory().LastCaptureFolder();
}

const QString CaptureFilter = QStringLiteral("Text File (*.txt);;All Files (*)");

} // namespace

void winTerm::DoStartCapture()
{
    const QString name = proposedCaptureName(windowTitle(), AppState::now(), captureCounterMs());
    const QString folder = captureStartFolder(*this);
    const QString file = FileChooser::save(
        this,
        {QStringLiteral("Capture to Text File"), QString(),
         QStringLiteral("Select a filename and destination for the capture data")},
        folder.isEmpty() ? name : QDir(folder).filePath(name), CaptureFilter);
    if (file.isEmpty())
        return;
    // Remembered before the file is opened, so the choice of folder lasts even if the capture
    // cannot start.
    rememberCaptureFolder(*this, file);
    StartCapture(file, false);
}

void winTerm::DoAppendCapture()
{
    const FileChooser::Words words{QStringLiteral("Select Capture File"),
                                   QStringLiteral("Select Capture File"),
                                   QStringLiteral("Select an existing capture file")};
    const QString file = FileChooser::open(this, words, captureStartFolder(*this), CaptureFilter);
    if (file.isEmpty())
        return;
    rememberCaptureFolder(*this, file);
    StartCapture(file, true);
}

// Only the flag changes: the stream, the path and the writer's pending rest stay, so ResumeCapture
// goes on in the same file. Data that comes meanwhile is not kept for later.
void winTerm::PauseCapture()
{
    core().capture().CaptureEnabled = false;
    emit captureStateChanged();
}

void winTerm::ResumeCapture()
{
    core().capture().CaptureEnabled = true;
    emit captureStateChanged();
}

// Tells whether received data can matter to the capture: one is running, or a start trigger is
// waiting. A paused capture without a start trigger gives false.
bool winTerm::captureWatching()
{
    return core().capture().CaptureEnabled || core().settings().capture.CaptureStartTriggerEnable;
}
