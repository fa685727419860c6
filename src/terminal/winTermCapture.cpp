// The window's capture file: starting, pausing, resuming and stopping it, and the writer that
// every received chunk (and sent chunk or error line, when the settings ask) passes.
#include "terminal/winTerm.h"

#include "app/App.h"
#include "app/FileChooser.h"
#include "terminal/HexView.h"
#include "terminal/ReceiveState.h"
#include "terminal/capture/CaptureWriter.h"
#include "terminal/settings/SettingsBinding.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace {

// The options are read anew for each chunk and each flush, so a changed setting takes effect with
// the next write, without restarting the capture. CaptureTimeStamp comes from the window's own
// member; the other values come from its settings.
CaptureOptions captureOptions(winTerm &w)
{
    SettingsBinding &s = w.settings();
    CaptureOptions o;
    o.CaptureFormat = int(s.settingValue(SettingId::CaptureFormat).toLongLong());
    o.CaptureFormatHexData = s.settingValue(SettingId::CaptureFormatHexData).toBool();
    o.CaptureTimeStamp = w.CaptureTimeStamp;
    o.CaptureWaitForTerminationString =
        s.settingValue(SettingId::CaptureWaitForTerminationString).toBool();
    o.CaptureTerminationString = s.settingValue(SettingId::CaptureTerminationString).toByteArray();
    o.CaptureRetainTerminationString =
        s.settingValue(SettingId::CaptureRetainTerminationString).toBool();
    return o;
}

// Returns null when the file cannot be opened. Append mode is used only when the file already
// exists; in the other cases the file is created or emptied.
std::shared_ptr<QIODevice> openCaptureFile(const QString &path, bool append)
{
    auto file = std::make_shared<QFile>(path);
    const QIODevice::OpenMode mode =
        append && file->exists() ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate;
    if (!file->open(mode))
        return nullptr;
    return file;
}

} // namespace

// The writer is made on first use and then kept, because it holds state from one chunk to the
// next. Its callbacks capture this, so the writer must not be used after the window is gone.
CaptureWriter &winTerm::captureWriter()
{
    if (!mCaptureWriter) {
        mCaptureWriter = std::make_shared<CaptureWriter>();
        // The format is looked up on every call, so a change to CaptureTimeStampFormat needs no
        // new writer. Without an App the date preference falls back to 0.
        mCaptureWriter->timeStamp = [this] {
            const App *app = App::instance();
            return App::GetTimeStamp(CaptureTimeStampFormat, app ? app->Pref_DateTimeFormat : 0);
        };
        mCaptureWriter->plainText = [this](const QByteArray &piece) {
            return ReceiveState::displayRules(*this).SpecialCharacterHandling(piece, true);
        };
    }
    return *mCaptureWriter;
}

// mCaptureDevice owns the device and CaptureStream is a plain pointer to the same object. Changing
// both here keeps the pointer from outliving its owner; a null device clears both.
void winTerm::setCaptureDevice(std::shared_ptr<QIODevice> device)
{
    mCaptureDevice = std::move(device);
    CaptureStream = mCaptureDevice.get();
}

void winTerm::Capture(const QString &text, const QString &label, bool now)
{
    Capture(text.toUtf8(), label, now);
}

// Data that arrives while the capture is paused or has no device is dropped, not kept for later.
// The stream pointer marks a running capture even while its file is closed between writes.
void winTerm::Capture(const QByteArray &data, const QString &label, bool immediate)
{
    if (data.isEmpty() || !CaptureEnabled || !CaptureStream)
        return;
    // Read once, so that opening and closing within this call follow the same choice.
    const bool staysOpen = CaptureFileStaysOpen;
    if (!staysOpen) {
        CaptureStream->close();
        // Reopening in append mode keeps what earlier chunks wrote. A failed open leaves
        // CaptureStream null, which the check below treats as a failed write.
        setCaptureDevice(openCaptureFile(CaptureFile, true));
    }
    const QByteArray out = captureWriter().write(data, label, immediate, captureOptions(*this));
    ByteCount = captureWriter().ByteCount;
    // Empty output counts as success, since the writer may have nothing to put out yet. A short
    // write is a failure: with 10 bytes to write, a result of 6 or -1 ends the capture.
    const bool written =
        CaptureStream && (out.isEmpty() || CaptureStream->write(out) == out.size());
    if (!written) {
        // A capture that cannot write any more ends instead of losing data unnoticed.
        StopCapture();
        return;
    }
    if (!staysOpen)
        CaptureStream->close();
}

// Returns true once the capture runs. The file is opened before any capture state changes, so an
// empty name or a failed open leaves the current state as it was.
bool winTerm::StartCapture(const QString &file, bool append)
{
    if (file.isEmpty())
        return false;
    std::shared_ptr<QIODevice> stream = openCaptureFile(file, append);
    if (!stream) {
        // While ScriptIsRunning is set no message appears, and the caller learns of the failure
        // only from the return value.
        if (!ScriptIsRunning) {
            const QString title = (append ? QStringLiteral("Append to Text File (")
                                          : QStringLiteral("Capture to Text File (")) +
                                  WindowTitle() + QLatin1Char(')');
            const QString explanation =
                append ? QStringLiteral("The capture file could not be opened.")
                       : QStringLiteral("The capture file could not be created.");
            if (App *app = App::instance())
                app->ErrorMessage(title, QStringLiteral("An error occured."), explanation, nullptr,
                                  false, 3);
        }
        return false;
    }
    setCaptureDevice(stream);
    CaptureFile = file;
    // The file now exists, and Capture reopens it for each chunk. The closed device stays set,
    // because Capture and StopCapture test the pointer.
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
        // The writer may still hold back data. It must be fetched before the device and
        // CaptureFile are cleared, as both may be needed to write it.
        const QByteArray rest = captureWriter().flushRemainder(captureOptions(*this));
        if (!rest.isEmpty()) {
            if (!CaptureStream->isOpen())
                setCaptureDevice(openCaptureFile(CaptureFile, true));
            // The reopening above can fail and leave no device, so the pointer is tested again
            // here and before closing.
            if (CaptureStream)
                CaptureStream->write(rest);
        }
        if (CaptureStream)
            CaptureStream->close();
        setCaptureDevice(nullptr);
        CaptureFile.clear();
    }
    CaptureEnabled = false;
    emit captureStateChanged();
}

// The time uses dashes because Windows allows no colons in file names. Asterisks are removed from
// the title, so "Term *" becomes "Term".
QString winTerm::proposedCaptureName(const QString &title, const QDateTime &now, qint64 clockMs)
{
    const QString stamp = now.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    // Padded to three digits: a clockMs of 61007 gives 7 and so "007". DoStartCapture passes time
    // elapsed on its own clock, so these digits are not the fraction of the second in now.
    const QString millis = QStringLiteral("%1").arg(clockMs % 1000, 3, 10, QLatin1Char('0'));
    return QStringLiteral("Brenvale Capture (") +
           QString(title).remove(QLatin1Char('*')).trimmed() + QStringLiteral(") ") + stamp +
           QLatin1Char('-') + millis + QStringLiteral(".txt");
}

namespace {

// The window's own last folder wins over the one shared through App. The result is empty when
// neither is known.
QString captureStartFolder(const winTerm &w)
{
    if (!w.LastCaptureFolder.isEmpty())
        return w.LastCaptureFolder;
    const App *app = App::instance();
    return app ? app->LastCaptureFolder : QString();
}

void rememberCaptureFolder(winTerm &w, const QString &file)
{
    w.LastCaptureFolder = QFileInfo(file).absolutePath();
    if (App *app = App::instance())
        app->LastCaptureFolder = w.LastCaptureFolder;
}

const QString CaptureFilter = QStringLiteral("Text File (*.txt);;All Files (*)");

} // namespace

void winTerm::DoStartCapture()
{
    // One clock serves every window and starts with the first call, so only later calls see a
    // larger elapsed time.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    const QString name =
        proposedCaptureName(windowTitle(), QDateTime::currentDateTime(), clock.elapsed());
    const QString folder = captureStartFolder(*this);
    const QString file =
        FileChooser::save(this, QStringLiteral("Capture to Text File"),
                          folder.isEmpty() ? name : QDir(folder).filePath(name), CaptureFilter);
    if (file.isEmpty())
        return;
    rememberCaptureFolder(*this, file);
    StartCapture(file, false);
}

void winTerm::DoAppendCapture()
{
    const QString file = FileChooser::open(this, QStringLiteral("Select Capture File"),
                                           captureStartFolder(*this), CaptureFilter);
    if (file.isEmpty())
        return;
    rememberCaptureFolder(*this, file);
    StartCapture(file, true);
}

// The device and the file name stay set, so ResumeCapture can go on in the same file.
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
    return HexView::bytesFitting(listData()->font(), HexColumnWidths[0], HexColumnWidths[1]);
}
