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

CaptureOptions captureOptions(winTerm &w)
{
    const CaptureSettings &c = w.core().settings().capture;
    CaptureOptions o;
    o.CaptureFormat = c.CaptureFormat;
    o.CaptureFormatHexData = c.CaptureFormatHexData;
    o.CaptureTimeStamp = w.CaptureTimeStamp;
    o.CaptureWaitForTerminationString = c.CaptureWaitForTerminationString;
    o.CaptureTerminationString = c.CaptureTerminationString;
    o.CaptureRetainTerminationString = c.CaptureRetainTerminationString;
    return o;
}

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

bool writeAll(QIODevice *stream, const QByteArray &bytes)
{
    if (auto *file = qobject_cast<CaptureFileStream *>(stream))
        return file->writeChunk(bytes);
    return stream && stream->isOpen() && (bytes.isEmpty() || stream->write(bytes) == bytes.size());
}

bool flushed(QIODevice *stream)
{
    auto *file = qobject_cast<CaptureFileStream *>(stream);
    return !file || file->flushNow();
}

std::shared_ptr<QIODevice> openCaptureFile(winTerm &w, const QString &path, bool append)
{
    auto file = std::make_shared<CaptureFileStream>(path);
    if (!file->openFor(append))
        return nullptr;
    // A write that fails after the call that made it ends the capture as the call's own would.
    QObject::connect(file.get(), &CaptureFileStream::failed, &w, [&w, stream = file.get()] {
        if (w.CaptureStream == stream)
            w.failCapture();
    });
    return file;
}

} // namespace

CaptureWriter &winTerm::captureWriter()
{
    if (!mCaptureWriter) {
        mCaptureWriter = std::make_shared<CaptureWriter>();
        mCaptureWriter->timeStamp = [this] {
            const AppState *app = AppState::instance();
            return AppState::GetTimeStamp(CaptureTimeStampFormat,
                                          app ? app->Pref_DateTimeFormat : 0);
        };
        mCaptureWriter->plainText = [this](const QByteArray &piece) {
            return ReceiveState::displayRules(*this).SpecialCharacterHandling(piece, true);
        };
    }
    return *mCaptureWriter;
}

void winTerm::setCaptureDevice(std::shared_ptr<QIODevice> device)
{
    mCaptureDevice = std::move(device);
    CaptureStream = mCaptureDevice.get();
}

void winTerm::Capture(const QString &text, const QString &label, bool now)
{
    Capture(text.toUtf8(), label, now);
}

void winTerm::CaptureSent(const QByteArray &data, const QString &label, bool immediate)
{
    const bool before = mCapturingSent;
    mCapturingSent = true;
    Capture(data, label, immediate);
    mCapturingSent = before;
}

void winTerm::Capture(const QByteArray &data, const QString &label, bool immediate)
{
    if (data.isEmpty())
        return;
    const CaptureTrigger::Cut cut =
        CaptureTrigger::apply(data, CaptureEnabled, captureTriggers(*this));
    if (cut.action == CaptureTrigger::Action::Start && mCapturingSent) {
        // The automatic start may ask the user; that waits for the transmit step to end.
        QTimer::singleShot(0, this, [this, rest = cut.data, label, immediate] {
            StartAutoCapture(false);
            if (CaptureEnabled && CaptureStream)
                writeCapture(rest, label, immediate);
        });
        return;
    }
    if (cut.action == CaptureTrigger::Action::Start)
        StartAutoCapture(false);
    if (CaptureEnabled && CaptureStream)
        writeCapture(cut.data, label, immediate);
    if (cut.action == CaptureTrigger::Action::Stop)
        StopCapture();
}

void winTerm::writeCapture(const QByteArray &data, const QString &label, bool immediate)
{
    const bool staysOpen = CaptureFileStaysOpen;
    if (!staysOpen) {
        CaptureStream->close();
        setCaptureDevice(openCaptureFile(*this, CaptureFile, true));
    }
    if (!CaptureStream) {
        failCapture();
        return;
    }
    const QByteArray out = captureWriter().write(data, label, immediate, captureOptions(*this));
    ByteCount = captureWriter().ByteCount;
    // A file that closes again after each call gets its bytes at once.
    if (!writeAll(CaptureStream, out) || (!staysOpen && !flushed(CaptureStream))) {
        failCapture();
        return;
    }
    if (!staysOpen)
        CaptureStream->close();
}

// A capture that cannot write any more ends, and says so, instead of losing data unnoticed.
void winTerm::failCapture()
{
    StopCapture();
    if (ScriptIsRunning)
        return;
    reportCaptureError(QStringLiteral("Capture to Text File (") + WindowTitle() + QLatin1Char(')'),
                       QStringLiteral("The capture data could not be written. Capturing will be "
                                      "stopped."));
}

void winTerm::reportCaptureError(const QString &title, const QString &explanation)
{
    auto show = [title, explanation] {
        if (AppState *app = AppState::instance())
            app->ErrorMessage(title, QStringLiteral("An error occured."), explanation, nullptr,
                              false, 3);
    };
    // A message box must not run its own event loop inside a transmit step.
    if (mCapturingSent)
        QTimer::singleShot(0, this, show);
    else
        show();
}

bool winTerm::StartCapture(const QString &file, bool append)
{
    if (file.isEmpty())
        return false;
    std::shared_ptr<QIODevice> stream = openCaptureFile(*this, file, append);
    if (!stream) {
        if (!ScriptIsRunning) {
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
    if (CaptureStream)
        CaptureStream->close();
    setCaptureDevice(stream);
    CaptureFile = file;
    if (!CaptureFileStaysOpen)
        CaptureStream->close();
    captureWriter().reset();
    ByteCount = 0;
    CaptureEnabled = true;
    emit captureStateChanged();
    return true;
}

void winTerm::StopCapture()
{
    noteHandler(QStringLiteral("StopCapture"), this);
    if (CaptureStream) {
        // The pending rest goes in as a last line; a file that cannot take it is closed anyway.
        const QByteArray rest = captureWriter().flushRemainder(captureOptions(*this));
        if (!rest.isEmpty()) {
            if (!CaptureStream->isOpen())
                setCaptureDevice(openCaptureFile(*this, CaptureFile, true));
            writeAll(CaptureStream, rest);
        }
        if (CaptureStream)
            CaptureStream->close();
        setCaptureDevice(nullptr);
        CaptureFile.clear();
    }
    CaptureEnabled = false;
    emit captureStateChanged();
}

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

void winTerm::PauseCapture()
{
    CaptureEnabled = false;
    emit captureStateChanged();
}

void winTerm::ResumeCapture()
{
    CaptureEnabled = true;
    emit captureStateChanged();
}

int winTerm::GetMaxNumHexChars() const
{
    return HexView::bytesFitting(listData()->font(), mHexView.HexColumnWidths()[0],
                                 mHexView.HexColumnWidths()[1]);
}

bool winTerm::captureWatching()
{
    return CaptureEnabled || core().settings().capture.CaptureStartTriggerEnable;
}
