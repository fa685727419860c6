#include "windows/AboutModule.h"

#include "stores/AppState.h"
#include "windows/UpdateCheckSocket.h"

#include <QDate>
#include <QPointer>
#include <QRegularExpression>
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
    // "arm64" counts as ARM; any name that does not begin with "arm" is shown as x86.
    const QString cpu = QSysInfo::buildCpuArchitecture().startsWith(QLatin1String("arm"))
                            ? QStringLiteral(", ARM")
                            : QStringLiteral(", x86");
    return QStringLiteral(", Qt") + wordSize + cpu;
}

QString stageMark(const VersionArray &version)
{
    const QString number = QString::number(version.at(4));
    // Stage 3, the final release, and unknown stages get no mark. Stage 2 with number 0 gives
    // "b0".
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
    // Without an AppState the default VersionData is used, so callers still get six elements.
    const AppState::VersionData data =
        AppState::instance() ? AppState::instance()->Version : AppState::VersionData();
    return {data.MajorVersion,     data.MinorVersion, data.BugVersion, data.StageCode, 0,
            data.NonReleaseVersion};
}

qint64 VersionNumber(const VersionArray &version)
{
    if (version.size() != arraySize)
        return 0;
    // Wraps around in 64 bits rather than overflowing for absurd arrays.
    quint64 value = 0;
    // Each element takes three decimal digits: 1, 2, 3, 3, 0, 4 becomes 1002003003000004. An
    // element above 999 carries into the one before it, so CompareVersions, which goes element by
    // element, is the exact comparison.
    for (qint64 element : version)
        value = value * 1000 + quint64(element);
    return qint64(value);
}

QString VersionString(const VersionArray &version, bool longForm)
{
    // Checked first because the at() calls here and in stageMark need indexes up to 5.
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
    // 2026 gives "2026" and 2028 gives "2026 - 2028". A clock set before the first year shows its
    // own year alone, not a backward range.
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

int CompareVersions(const VersionArray &a, const VersionArray &b)
{
    // The first difference decides. If one array is the beginning of the other, the shorter is the
    // lower: 1, 2 comes before 1, 2, 0.
    for (qsizetype i = 0; i < qMin(a.size(), b.size()); ++i) {
        if (a.at(i) != b.at(i))
            return a.at(i) < b.at(i) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::optional<VersionArray> ParseVersionText(const QString &text)
{
    // Anything but six plain numbers (an HTML page, a captive portal's answer) is no version.
    static const QRegularExpression part(QStringLiteral("^[+-]?\\d{1,15}$"));
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != arraySize)
        return std::nullopt;
    VersionArray version;
    for (const QString &p : parts) {
        // The limit of 15 digits keeps each number within 64 bits, so toLongLong cannot overflow.
        // An empty part, as in "1..3", fails here as well.
        if (!part.match(p).hasMatch())
            return std::nullopt;
        version.append(p.toLongLong());
    }
    return version;
}

QString WebsiteAddress()
{
    QString address = AppState::instance() ? AppState::instance()->UpdateSiteAddress : QString();
    // The paths added by the callers begin with a slash, so one left here would be doubled.
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

QString VersionFileAddress(bool developmentChannel)
{
    return WebsiteAddress() +
           (developmentChannel ? QStringLiteral("/version/dev/") : QStringLiteral("/version/")) +
           QStringLiteral("Brenvale.ver");
}

QString WebsitePageFor(const VersionArray &online)
{
    // Any other stage, or an array of the wrong size, leads to the betas section.
    const bool final = online.size() == arraySize && online.at(3) == 3;
    return WebsiteAddress() + (final ? QStringLiteral("/#Brenvale") : QStringLiteral("/#betas"));
}

UpdateCheckSocket *CheckUpdate(bool reportNewOnly)
{
    // One check at a time is kept; a newer one replaces the holder, the older one is dropped.
    static QPointer<UpdateCheckSocket> mUpdateCheckSocket;
    // The QPointer reads as null once the old socket is destroyed, so only a living check is
    // abandoned. This happens even when there is no AppState and no new check follows.
    if (mUpdateCheckSocket)
        mUpdateCheckSocket->abandon();
    AppState *app = AppState::instance();
    if (!app)
        return nullptr;
    mUpdateCheckSocket = new UpdateCheckSocket(app);
    UpdateCheckSocket::ProxySettings proxy;
    proxy.use = app->Pref_UseProxy;
    proxy.address = app->Pref_ProxyIP;
    proxy.port = app->Pref_ProxyPort;
    proxy.authenticate = app->Pref_UseProxyAuthentication;
    proxy.username = app->Pref_ProxyUsername;
    proxy.password = app->Pref_ProxyPassword;
    // The proxy is handed over before the check starts, so that the check can use it.
    mUpdateCheckSocket->setProxy(proxy);
    mUpdateCheckSocket->CheckUpdate(reportNewOnly, app->Pref_UpdateCheckBeta);
    return mUpdateCheckSocket;
}

} // namespace AboutModule
