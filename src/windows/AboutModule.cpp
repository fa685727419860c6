#include "windows/AboutModule.h"

#include "app/App.h"

#include <QDate>
#include <QStringList>
#include <QSysInfo>

namespace AboutModule {

namespace {

constexpr int firstYear = 2026;
constexpr int arraySize = 6;

QString platformWords()
{
    const QString wordSize =
        QSysInfo::WordSize == 64 ? QStringLiteral(", 64-bit") : QStringLiteral(", 32-bit");
    const QString cpu = QSysInfo::buildCpuArchitecture().startsWith(QLatin1String("arm"))
                            ? QStringLiteral(", ARM")
                            : QStringLiteral(", x86");
    return QStringLiteral(", Qt") + wordSize + cpu;
}

QString stageMark(const VersionArray &version)
{
    const QString number = QString::number(version.at(4));
    switch (version.at(3)) {
    case 0:
        return QStringLiteral(" Dev") + number;
    case 1:
        return QStringLiteral("a") + number;
    case 2:
        return QStringLiteral("b") + number;
    default:
        return QString();
    }
}

} // namespace

VersionArray CurrentVersion()
{
    const App::VersionData data = App::instance() ? App::instance()->Version : App::VersionData();
    return {data.MajorVersion,     data.MinorVersion, data.BugVersion, data.StageCode, 0,
            data.NonReleaseVersion};
}

qint64 VersionNumber(const VersionArray &version)
{
    if (version.size() != arraySize)
        return 0;
    // Wraps around in 64 bits rather than overflowing for absurd arrays.
    quint64 value = 0;
    for (qint64 element : version)
        value = value * 1000 + quint64(element);
    return qint64(value);
}

QString VersionString(const VersionArray &version, bool longForm)
{
    if (version.size() != arraySize)
        return QStringLiteral("Invalid Version");
    QString text =
        QStringLiteral("%1.%2.%3").arg(version.at(0)).arg(version.at(1)).arg(version.at(2));
    text += stageMark(version);
    text += QStringLiteral(" (Build %1)").arg(version.at(5));
    if (longForm)
        text += platformWords();
    return text;
}

QString ShortVersionString()
{
    QStringList parts;
    for (qint64 element : CurrentVersion())
        parts.append(QString::number(element));
    return parts.join(QLatin1Char('.'));
}

QString CopyrightString(int currentYear)
{
    QString years = QString::number(firstYear);
    if (currentYear > firstYear)
        years += QStringLiteral(" - ") + QString::number(currentYear);
    else if (currentYear < firstYear)
        years = QString::number(currentYear);
    return QStringLiteral("Copyright \u00A9 %1 Brenvale Developers.\nAll rights reserved.")
        .arg(years);
}

QString CopyrightString()
{
    return CopyrightString(QDate::currentDate().year());
}

void CheckUpdate(bool startUp)
{
    // The update check comes with the about and update code.
    Q_UNUSED(startUp);
}

} // namespace AboutModule
