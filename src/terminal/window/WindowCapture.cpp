// The window's capture file: starting, pausing, resuming and stopping it, and the writer that
// every received chunk (and sent chunk or error line, when the settings ask) passes.
#include "terminal/window/WindowCapture.h"

#include "terminal/window/winTerm.h"

#include "capture/AutoCaptureName.h"
#include "capture/CaptureFileStream.h"
#include "capture/CaptureTrigger.h"
#include "capture/CaptureWriter.h"
#include "common/FileChooser.h"
#include "core/TerminalCore.h"
#include "stores/AppState.h"
#include "terminal/window/ReceiveState.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {

// The settings are read again on each call, so a changed trigger applies from the next chunk on.
// The trigger texts become UTF-8 because they are matched against raw bytes, not against QString
// text.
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

// True only if the whole of bytes was taken. A CaptureFileStream writes through its own
// writeChunk; another device must be open and accept the full length, so a short write counts as a
// failure. A null stream gives false, even for empty data.
bool writeAll(QIODevice *stream, const QByteArray &bytes)
{
    if (auto *file = qobject_cast<CaptureFileStream *>(stream))
        return file->writeChunk(bytes);
    return stream && stream->isOpen() && (bytes.isEmpty() || stream->write(bytes) == bytes.size());
}

// Only a CaptureFileStream can be asked to flush here; another device, or none, counts as flushed.
bool flushed(QIODevice *stream)
{
    auto *file = qobject_cast<CaptureFileStream *>(stream);
    return !file || file->flushNow();
}

} // namespace

WindowCapture::WindowCapture(winTerm &window)
    : w(window)
{}

// Gives back null when the file cannot be opened, and each caller has to check for that. The
// lambda holds the stream as a raw pointer, because a shared one kept in the stream's own
// connection would keep it alive for good.
std::shared_ptr<QIODevice> WindowCapture::openCaptureFile(const QString &path, bool append)
{
    auto file = std::make_shared<CaptureFileStream>(path);
    if (!file->openFor(append))
        return nullptr;
    // A write that fails after the call that made it ends the capture as the call's own would.
    QObject::connect(file.get(), &CaptureFileStream::failed, &w, [this, stream = file.get()] {
        // A late failure of a stream that has since been replaced or dropped must not end the
        // capture now running, hence the comparison with the current one.
        if (w.core().capture().CaptureStream == stream)
            failCapture();
    });
    return file;
}

// The writer is made on first use and then kept in the core, so what it holds back between chunks
// survives. Its callbacks look up the time format and display rules when they run, not when they
// are set.
CaptureWriter &WindowCapture::captureWriter()
{
    if (!w.core().capture().writer) {
        w.core().capture().writer = std::make_shared<CaptureWriter>();
        w.core().capture().writer->timeStamp = [this] {
            const AppState *app = AppState::instance();
            return AppState::GetTimeStamp(w.core().settings().capture.CaptureTimeStampFormat,
                                          app ? app->Pref_DateTimeFormat : 0);
        };
        w.core().capture().writer->plainText = [this](const QByteArray &piece) {
            return ReceiveState::displayRules(w).SpecialCharacterHandling(piece, true);
        };
    }
    return *w.core().capture().writer;
}

// CaptureStream is a plain pointer to the device owned next to it. Both change only together here,
// or it could point to a released device; null clears both.
void WindowCapture::setCaptureDevice(std::shared_ptr<QIODevice> device)
{
    w.core().capture().device = std::move(device);
    w.core().capture().CaptureStream = w.core().capture().device.get();
}

void WindowCapture::Capture(const QString &text, const QString &label, bool now)
{
    Capture(text.toUtf8(), label, now);
}

// The flag tells Capture and reportCaptureError to put off their dialogs. Its former value is put
// back rather than false, so a nested call does not clear it for the outer one.
void WindowCapture::CaptureSent(const QByteArray &data, const QString &label, bool immediate)
{
    const bool before = w.core().capture().capturingSent;
    w.core().capture().capturingSent = true;
    Capture(data, label, immediate);
    w.core().capture().capturingSent = before;
}

// A start comes before the write, so the chunk that holds the start text finds an open file. A
// stop comes after it, since StopCapture drops the stream and the last data would be lost.
void WindowCapture::Capture(const QByteArray &data, const QString &label, bool immediate)
{
    if (data.isEmpty())
        return;
    const CaptureTrigger::Cut cut =
        CaptureTrigger::apply(data, w.core().capture().CaptureEnabled, captureTriggers(w));
    if (cut.action == CaptureTrigger::Action::Start && w.core().capture().capturingSent) {
        // The automatic start may ask the user; that waits for the transmit step to end.
        QTimer::singleShot(0, &w, [this, rest = cut.data, label, immediate] {
            StartAutoCapture(false);
            // StartAutoCapture can return without a capture, for instance when no folder is usable
            // or the user goes to the options instead, so the state is tested again.
            if (w.core().capture().CaptureEnabled && w.core().capture().CaptureStream)
                writeCapture(rest, label, immediate);
        });
        return;
    }
    if (cut.action == CaptureTrigger::Action::Start)
        StartAutoCapture(false);
    // While paused, the stream is still set but CaptureEnabled is false, so the data is dropped
    // here.
    if (w.core().capture().CaptureEnabled && w.core().capture().CaptureStream)
        writeCapture(cut.data, label, immediate);
    if (cut.action == CaptureTrigger::Action::Stop)
        StopCapture();
}

void WindowCapture::writeCapture(const QByteArray &data, const QString &label, bool immediate)
{
    const bool staysOpen = w.core().settings().capture.CaptureFileStaysOpen;
    if (!staysOpen) {
        w.core().capture().CaptureStream->close();
        // Reopening must append: each chunk comes through here, and creating the file anew would
        // wipe the chunks before it.
        setCaptureDevice(openCaptureFile(w.core().capture().CaptureFile, true));
    }
    if (!w.core().capture().CaptureStream) {
        failCapture();
        return;
    }
    const QByteArray out =
        captureWriter().write(data, label, immediate, w.core().settings().capture);
    w.core().capture().ByteCount = captureWriter().ByteCount;
    // A file that closes again after each call gets its bytes at once.
    if (!writeAll(w.core().capture().CaptureStream, out) ||
        (!staysOpen && !flushed(w.core().capture().CaptureStream))) {
        failCapture();
        return;
    }
    if (!staysOpen)
        w.core().capture().CaptureStream->close();
}

// A capture that cannot write any more ends, and says so, instead of losing data unnoticed.
void WindowCapture::failCapture()
{
    // Stopping comes first, so data that arrives while the message is up no longer goes to the
    // failing file. With a script running, the capture ends without a message.
    StopCapture();
    if (w.core().flags().ScriptIsRunning)
        return;
    reportCaptureError(QStringLiteral("Capture to Text File (") + w.WindowTitle() +
                           QLatin1Char(')'),
                       QStringLiteral("The capture data could not be written. Capturing will be "
                                      "stopped."));
}

void WindowCapture::reportCaptureError(const QString &title, const QString &explanation)
{
    // The texts are copied into the lambda because it may run from the timer, after this call has
    // returned.
    auto show = [title, explanation] {
        if (AppState *app = AppState::instance())
            app->ErrorMessage(title, QStringLiteral("An error occured."), explanation, nullptr,
                              false, 3);
    };
    // A message box must not run its own event loop inside a transmit step.
    if (w.core().capture().capturingSent)
        QTimer::singleShot(0, &w, show);
    else
        show();
}

bool WindowCapture::StartCapture(const QString &file, bool append)
{
    if (file.isEmpty())
        return false;
    // The new file is opened before the old one is touched, so a failed open leaves a running
    // capture as it was.
    std::shared_ptr<QIODevice> stream = openCaptureFile(file, append);
    if (!stream) {
        if (!w.core().flags().ScriptIsRunning) {
            const QString title = (append ? QStringLiteral("Append to Text File (")
                                          : QStringLiteral("Capture to Text File (")) +
                                  w.WindowTitle() + QLatin1Char(')');
            reportCaptureError(title,
                               append ? QStringLiteral("The capture file could not be opened.")
                                      : QStringLiteral("The capture file could not be created."));
        }
        return false;
    }
    // The file of a capture already open is closed; its pending rest is not written.
    if (w.core().capture().CaptureStream)
        w.core().capture().CaptureStream->close();
    setCaptureDevice(stream);
    w.core().capture().CaptureFile = file;
    // The open above has created the file and shown that it can be opened. The closed stream stays
    // set, since Capture tests the pointer and writeCapture reopens the file for each chunk.
    if (!w.core().settings().capture.CaptureFileStaysOpen)
        w.core().capture().CaptureStream->close();
    // Writer and count are both reset, as writeCapture copies the writer's count over this one.
    // The count covers this capture only: appending to a file with content still starts at 0.
    captureWriter().reset();
    w.core().capture().ByteCount = 0;
    w.core().capture().CaptureEnabled = true;
    emit w.captureStateChanged();
    return true;
}

void WindowCapture::StopCapture()
{
    w.noteHandler(QStringLiteral("StopCapture"), &w);
    if (w.core().capture().CaptureStream) {
        // The pending rest goes in as a last line; a file that cannot take it is closed anyway.
        const QByteArray rest = captureWriter().flushRemainder(w.core().settings().capture);
        if (!rest.isEmpty()) {
            // The reopening needs CaptureFile, so the name is cleared only at the end. It may also
            // fail and leave no stream, which is why the pointer is tested again before closing.
            if (!w.core().capture().CaptureStream->isOpen())
                setCaptureDevice(openCaptureFile(w.core().capture().CaptureFile, true));
            writeAll(w.core().capture().CaptureStream, rest);
        }
        if (w.core().capture().CaptureStream)
            w.core().capture().CaptureStream->close();
        setCaptureDevice(nullptr);
        w.core().capture().CaptureFile.clear();
    }
    w.core().capture().CaptureEnabled = false;
    emit w.captureStateChanged();
}

// The clock is shared by all windows and starts with the first call, so the values tell the time
// since then.
qint64 WindowCapture::captureCounterMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

QString WindowCapture::proposedCaptureName(const QString &title, const QDateTime &now,
                                           qint64 clockMs)
{
    return AutoCaptureName::proposed(title, AutoCaptureName::dateTime(now, clockMs));
}

namespace {

// The window's own last folder goes before the application's; the result is empty if neither is
// known, and DoStartCapture then proposes the bare name.
QString captureStartFolder(const winTerm &w)
{
    if (!w.dialogMemory().LastCaptureFolder().isEmpty())
        return w.dialogMemory().LastCaptureFolder();
    const AppState *app = AppState::instance();
    return app ? app->LastCaptureFolder : QString();
}

void rememberCaptureFolder(winTerm &w, const QString &file)
{
    w.dialogMemory().setLastCaptureFolder(QFileInfo(file).absolutePath());
    if (AppState *app = AppState::instance())
        app->LastCaptureFolder = w.dialogMemory().LastCaptureFolder();
}

const QString CaptureFilter = QStringLiteral("Text File (*.txt);;All Files (*)");

} // namespace

void WindowCapture::DoStartCapture()
{
    const QString name = proposedCaptureName(w.windowTitle(), AppState::now(), captureCounterMs());
    const QString folder = captureStartFolder(w);
    const QString file = FileChooser::save(
        &w,
        {QStringLiteral("Capture to Text File"), QString(),
         QStringLiteral("Select a filename and destination for the capture data")},
        folder.isEmpty() ? name : QDir(folder).filePath(name), CaptureFilter);
    if (file.isEmpty())
        return;
    // The folder is remembered before the start, so it is kept even if the file cannot be opened.
    // A cancelled dialog has returned above and leaves a running capture alone.
    rememberCaptureFolder(w, file);
    StartCapture(file, false);
}

void WindowCapture::DoAppendCapture()
{
    const FileChooser::Words words{QStringLiteral("Select Capture File"),
                                   QStringLiteral("Select Capture File"),
                                   QStringLiteral("Select an existing capture file")};
    const QString file = FileChooser::open(&w, words, captureStartFolder(w), CaptureFilter);
    if (file.isEmpty())
        return;
    rememberCaptureFolder(w, file);
    StartCapture(file, true);
}

// Only the flag changes. Stream, file name, count and the writer's pending rest stay, so
// ResumeCapture goes on in the same file.
void WindowCapture::PauseCapture()
{
    w.core().capture().CaptureEnabled = false;
    emit w.captureStateChanged();
}

void WindowCapture::ResumeCapture()
{
    w.core().capture().CaptureEnabled = true;
    emit w.captureStateChanged();
}

// The stop trigger needs no test of its own, as a capture it could end is enabled already. A
// paused capture with the start trigger off gives false.
bool WindowCapture::captureWatching()
{
    return w.core().capture().CaptureEnabled ||
           w.core().settings().capture.CaptureStartTriggerEnable;
}
