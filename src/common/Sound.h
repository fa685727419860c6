#pragma once

#include <QPointer>
#include <QString>

#include <QSoundEffect>

#include <memory>

// A short WAV sound of the program. With no audio output device, playing does nothing and
// reports nothing, so a headless machine stays quiet.
class Sound
{
public:
    // Null when the file is missing or is not a WAV sound.
    static std::shared_ptr<Sound> open(const QString &path);
    ~Sound();

    QString path() const { return mPath; }
    void play();
    void stop();
    bool isPlaying() const;

    // The folder that holds the program's sounds; the compiled-in ones by default.
    static QString &resourcesFolder();
    // True when the bytes start like a RIFF WAVE file.
    static bool looksLikeWave(const QByteArray &head);
    // Whether the machine has an audio output; asked once per run.
    static bool audioOutputAvailable();

private:
    explicit Sound(QString path);
    bool ensureEffect();

    QString mPath;
    QPointer<QSoundEffect> mEffect; // owned by the application object
};

using SoundRef = std::shared_ptr<Sound>;
