// Reading settings files as text: one file onto a given text, and the default settings file.
#include "app/App.h"

#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString firstExisting(const QStringList &folders)
{
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        for (const char *name : {"default.BrenvaleSettings", "default.stc"}) {
            const QString path = QDir(folder).filePath(QString::fromLatin1(name));
            if (QFileInfo(path).isFile())
                return path;
        }
    }
    return QString();
}

} // namespace

bool App::ReadSettings(const QString &path, QString &text)
{
    QFile file(path);
    const auto fail = [&](const QString &detail) {
        if (ScriptIsRunning)
            return false;
        QString explanation = QFileInfo(path).absoluteFilePath() + detail;
        const int number = int(file.error());
        if (number != 0)
            explanation += QStringLiteral("\nError: ") + QString::number(number);
        ErrorMessage(QStringLiteral("Brenvale - Warning"),
                     QStringLiteral("Error reading settings file."), explanation, nullptr, false,
                     3);
        return false;
    };
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral(" could not be opened."));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral(" could not be read."));
    text = (text + QLatin1Char('\n') + QString::fromUtf8(bytes)).trimmed();
    return true;
}

QString App::ReadDefaultSettings()
{
    const QString path = firstExisting({Platform::programFolder(), Pref ? Pref->Dir() : QString()});
    if (path.isEmpty())
        return QString();
    QString text;
    ReadSettings(path, text);
    return text;
}
