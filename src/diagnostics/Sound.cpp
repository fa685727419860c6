/*
 * Plays wave sounds from disk files or Qt resources. A sound is made only when its file opens and
 * starts with a wave header, and the audio effect behind it is created at the first play.
 */
#include "Sound.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFile>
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
    // Bytes 4 to 7 hold the length, which differs from file to file, so they are not compared.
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

bool Sound::ensureEffect()
{
    if (mEffect)
        return true;
    // Without an output device no effect is kept, so the next play tries again.
    if (QMediaDevices::defaultAudioOutput().isNull())
        return false;
    mEffect = new QSoundEffect(QCoreApplication::instance());
    // The effect takes a URL: ":/sounds/a.wav" becomes "qrc:/sounds/a.wav".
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
