/*
 * Builds capture file names from text parts. The moment comes in as ready text, so the functions
 * that build a name read no clock. An automatic name goes through plainName() last, once its parts
 * are joined.
 */
#include "capture/AutoCaptureName.h"

#include <QStringList>

QString AutoCaptureName::dateTime(const QDateTime &now, qint64 counterMs)
{
    // The second remainder brings a negative counter back into 0 to 999: -1 stays -1 after the
    // first and becomes 999 after the second.
    const qint64 millis = ((counterMs % 1000) + 1000) % 1000;
    return now.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")) + QLatin1Char('-') +
           QStringLiteral("%1").arg(millis, 3, 10, QLatin1Char('0'));
}

QString AutoCaptureName::proposed(const QString &windowTitle, const QString &dateTime)
{
    return QStringLiteral("Brenvale Capture (") +
           QString(windowTitle).remove(QLatin1Char('*')).trimmed() + QStringLiteral(") ") +
           dateTime + QStringLiteral(".txt");
}

QString AutoCaptureName::automatic(const QString &autoName, bool append, bool defaultSettings,
                                   const QString &settingsFile, const QString &dateTime)
{
    QString base;
    QString extension = QStringLiteral("txt");
    if (!autoName.isEmpty()) {
        QStringList parts = autoName.split(QLatin1Char('.'));
        // Only the last dot splits off the extension: "a.b.log" gives the base "a.b" and "log"; a
        // name without a dot keeps "txt".
        if (parts.size() >= 2)
            extension = parts.takeLast();
        base = parts.join(QLatin1Char('.'));
    } else {
        // A window without a settings file names its captures as the default settings do.
        const QString source =
            defaultSettings || settingsFile.isEmpty() ? QStringLiteral("Default") : settingsFile;
        base = QStringLiteral("Brenvale Capture (") + source + QLatin1Char(')');
    }
    QString name;
    // Appending has to reach the same file at each start, so the moment stays out of that name.
    if (append)
        name = autoName.isEmpty() ? base + QLatin1Char('.') + extension : autoName;
    else
        name = base + QLatin1Char(' ') + dateTime + QLatin1Char('.') + extension;
    return plainName(name);
}

QString AutoCaptureName::plainName(const QString &name)
{
    QString plain = name;
    plain.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QChar(0), QLatin1Char('_'));
    // An empty name passes this test too (0 dots in 0 characters) and gets its "_" below; ".."
    // becomes "__".
    if (plain.isEmpty() || plain.count(QLatin1Char('.')) == plain.size())
        plain.replace(QLatin1Char('.'), QLatin1Char('_'));
    return plain.isEmpty() ? QStringLiteral("_") : plain;
}
