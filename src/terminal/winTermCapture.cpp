// The window's capture file: starting, pausing, resuming and stopping it, and the writer that
// every received chunk (and sent chunk or error line, when the settings ask) passes.
#include "terminal/winTerm.h"

#include "app/App.h"
#include "terminal/HexView.h"
#include "terminal/ReceiveState.h"
#include "terminal/capture/CaptureWriter.h"
#include "terminal/settings/SettingsBinding.h"

#include <QFile>

namespace {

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

CaptureWriter &winTerm::captureWriter()
{
    if (!mCaptureWriter) {
        mCaptureWriter = std::make_shared<CaptureWriter>();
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

quint64 winTerm::captureByteCount() const
{
    return mCaptureWriter ? mCaptureWriter->ByteCount : 0;
}

void winTerm::Capture(const QString &text, const QString &label, bool now)
{
    Capture(text.toUtf8(), label, now);
}

void winTerm::Capture(const QByteArray &data, const QString &label, bool immediate)
{
    if (data.isEmpty() || !CaptureEnabled || !mCaptureStream)
        return;
    const QString path = CaptureFile;
    const bool staysOpen = CaptureFileStaysOpen;
    if (!staysOpen) {
        mCaptureStream->close();
        mCaptureStream = openCaptureFile(path, true);
    }
    const QByteArray out = captureWriter().write(data, label, immediate, captureOptions(*this));
    const bool written =
        mCaptureStream && (out.isEmpty() || mCaptureStream->write(out) == out.size());
    if (!written) {
        // A capture that cannot write any more ends instead of losing data unnoticed.
        StopCapture();
        return;
    }
    if (!staysOpen)
        mCaptureStream->close();
}

bool winTerm::StartCapture(const QString &file, bool append)
{
    if (file.isEmpty())
        return false;
    std::shared_ptr<QIODevice> stream = openCaptureFile(file, append);
    if (!stream) {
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
    mCaptureStream = stream;
    CaptureFile = file;
    if (!CaptureFileStaysOpen)
        mCaptureStream->close();
    captureWriter().reset();
    CaptureEnabled = true;
    emit captureStateChanged();
    return true;
}

void winTerm::StopCapture()
{
    noteHandler(QStringLiteral("StopCapture"), this);
    if (mCaptureStream) {
        const QByteArray rest = captureWriter().flushRemainder(captureOptions(*this));
        if (!rest.isEmpty()) {
            if (!mCaptureStream->isOpen())
                mCaptureStream = openCaptureFile(CaptureFile, true);
            if (mCaptureStream)
                mCaptureStream->write(rest);
        }
        if (mCaptureStream)
            mCaptureStream->close();
        mCaptureStream.reset();
        CaptureFile.clear();
    }
    CaptureEnabled = false;
    emit captureStateChanged();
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
    return HexView::bytesFitting(listData()->font(), HexColumnWidths[0], HexColumnWidths[1]);
}
