/*
 * Plays WAV sounds through a QSoundEffect that is created only when needed. open checks the file's
 * first bytes and makes the object; play then goes through ensureEffect, which creates the effect
 * only if the machine has an audio output. stop and isPlaying never create one.
 */
#include "Sound.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QUrl>

Sound::Sound(QString path)
    : mPath(std::move(path))
{}

Sound::~Sound() = default;

QString &Sound::resourcesFolder()
{
    static QString folder = QStringLiteral(":/sounds");
    return folder;
}

bool Sound::looksLikeWave(const QByteArray &head)
{
    // Bytes 4 to 7 hold the RIFF size and are not compared; fewer than 12 bytes fail.
    return head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

std::shared_ptr<Sound> Sound::open(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    if (!looksLikeWave(file.read(12)))
        return nullptr;
    return std::shared_ptr<Sound>(new Sound(path));
}

namespace {

// The audio layer reaches outputs through a PulseAudio server; without one it would only log
// connection failures, so the server's socket is looked for first.
bool pulseServerReachable()
{
    if (qEnvironmentVariableIsSet("PULSE_SERVER"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/pulse/native"));
}

void discardMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

bool probeAudioOutput()
{
    if (!pulseServerReachable())
        return false;
    // Asking for the devices of an unusable server logs; that is no news to the user.
    const QtMessageHandler previous = qInstallMessageHandler(discardMessage);
    const bool available = !QMediaDevices::defaultAudioOutput().isNull();
    // The handler serves the whole process, so the previous one is put back right after the query;
    // otherwise later Qt messages would be lost too.
    qInstallMessageHandler(previous);
    return available;
}

} // namespace

bool Sound::audioOutputAvailable()
{
    // The static keeps the first answer, so an output connected later in the run is not noticed.
    static const bool available = probeAudioOutput();
    return available;
}

bool Sound::ensureEffect()
{
    if (mEffect)
        return true;
    if (!audioOutputAvailable())
        return false;
    mEffect = new QSoundEffect(QCoreApplication::instance());
    // QSoundEffect takes a URL, so ":/sounds/a.wav" becomes "qrc:/sounds/a.wav"; a file URL would
    // not reach a compiled-in sound.
    const QUrl url = mPath.startsWith(QLatin1String(":/")) ? QUrl(QStringLiteral("qrc") + mPath)
                                                           : QUrl::fromLocalFile(mPath);
    mEffect->setSource(url);
    return true;
}

void Sound::play()
{
    if (ensureEffect())
        mEffect->play();
}

void Sound::stop()
{
    if (mEffect)
        mEffect->stop();
}

bool Sound::isPlaying() const
{
    return mEffect && mEffect->isPlaying();
}
