/*
 * Keeps the pointer to the one application object and gives the rest of the program a single place
 * to ask for shared services. Most methods only pass the call on: ports go to PortCatalogue,
 * hexadecimal text to HexText, time stamps to TimeStampText. The constructor registers the object
 * and leaveInstance withdraws it, and Warn depends on that registration to reach ErrorMessage. The
 * colour table and the local address are worked out here.
 */
#include "stores/AppState.h"

#include "common/BaudRateList.h"
#include "common/HexText.h"
#include "common/TimeStampText.h"
#include "stores/EncodingsStore.h"
#include "stores/SessionStore.h"
#include "stores/TerminalStore.h"

#include <QGuiApplication>
#include <QNetworkInterface>

namespace {

AppState *theApp = nullptr;

// A static inside the function is built on first use, so a query can be installed at any time,
// even while other globals are still being initialised.
std::function<Qt::KeyboardModifiers()> &modifiersQuery()
{
    static std::function<Qt::KeyboardModifiers()> query;
    return query;
}

} // namespace

AppState::AppState(QObject *parent)
    : QObject(parent)
{
    // The object made last becomes the instance; an earlier one is replaced without notice.
    theApp = this;
}

AppState::~AppState()
{
    // By now the derived part is already destroyed, and its overrides with it. A derived class
    // that must not be reached during its own teardown calls leaveInstance earlier; this second
    // call then does nothing.
    leaveInstance();
}

AppState *AppState::instance()
{
    return theApp;
}

void AppState::leaveInstance()
{
    // The check keeps an older object from withdrawing a newer one that has taken its place.
    if (theApp == this)
        theApp = nullptr;
}

AppState::RecentFilesHook &AppState::recentFilesHook()
{
    // Handed out by reference so that the installer can assign the members. Until then they are
    // empty, and calling an empty std::function throws.
    static RecentFilesHook hook;
    return hook;
}

void AppState::setKeyboardModifiersQuery(std::function<Qt::KeyboardModifiers()> query)
{
    modifiersQuery() = std::move(query);
}

Qt::KeyboardModifiers AppState::keyboardModifiers()
{
    // With no query installed, or after an empty one is set, the real keyboard is asked.
    return modifiersQuery() ? modifiersQuery()() : QGuiApplication::queryKeyboardModifiers();
}

void AppState::Warn(const QString &title, const QString &message, const QString &explanation)
{
    // Without an instance the warning is dropped silently.
    if (AppState *app = instance())
        app->ErrorMessage(title, message, explanation, nullptr, false, 3);
}

void AppState::GetSerialPorts(bool showWarnings, bool refreshDeviceList)
{
    // The preference and the reporter are set on every call and before the scan, so that this scan
    // already follows the current preference and can report its warnings.
    PortCatalogue.setSkipEnumeration(Pref_SkipPortEnumeration);
    PortCatalogue.setWarningReporter(
        [this](const QString &title, const QString &message, const QString &explanation) {
            ErrorMessage(title, message, explanation, nullptr, false, 3);
        });
    PortCatalogue.GetSerialPorts(showWarnings, refreshDeviceList);
}

void AppState::GetBaudrates()
{
    BaudRates = BaudRateList::GetBaudrates();
}

QString AppState::GetPortName(int index) const
{
    return PortCatalogue.GetPortName(index);
}

int AppState::GetPortNumber(const QString &name)
{
    return PortCatalogue.GetPortNumber(name);
}

bool AppState::IsPortAvailable(const QString &name)
{
    return PortCatalogue.IsPortAvailable(name);
}

bool AppState::SystemHasPort(const QString &name)
{
    return SerialPortCatalogue::SystemHasPort(name);
}

std::optional<TCPconfig> AppState::GetTCPconfig(const QString &name)
{
    return TCPconfig::GetTCPconfig(name);
}

void AppState::AdjustControlHeights(QWidget *window)
{
    // Qt layouts size their controls already.
    Q_UNUSED(window);
}

QUrl AppState::WebsiteAddress()
{
    return QUrl(QStringLiteral("https://www.brenvale.org/"));
}

QUrl AppState::DonationAddress()
{
    // The item name is the product name with its blanks escaped, then " Development".
    const QString item = QStringLiteral("Brenvale").replace(QLatin1Char(' '), "%20") +
                         QStringLiteral("%20Development");
    return QUrl(QStringLiteral("https://www.brenvale.org/donate?item_name=") + item +
                QStringLiteral("&currency_code=USD"));
}

QString AppState::hexadecimal(const QByteArray &text)
{
    return HexText::hexadecimal(text);
}

QByteArray AppState::plain(const QString &hexText)
{
    return HexText::plain(hexText);
}

bool AppState::ValBool(const QString &text)
{
    // Only the word "true" counts, in any letter case; "1", "yes" or a "True" with blanks around
    // it reads as false.
    return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

QString AppState::GetTimeStamp(int type, int kind, const QDateTime &time)
{
    return TimeStampText::text(type, kind, time);
}

void AppState::setClock(std::function<QDateTime()> source)
{
    TimeStampText::setClock(std::move(source));
}

QDateTime AppState::now()
{
    return TimeStampText::now();
}

void AppState::GenerateANSIcolors()
{
    static const QRgb base[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                  0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                  0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    static const int levels[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
    // Emptying the list first keeps it at 256 entries when this runs again. The order of the three
    // parts below fixes the index of each colour, with the 16 base colours at 0 to 15.
    ANSIcolors.clear();
    for (QRgb rgb : base)
        ANSIcolors.append(QColor::fromRgb(rgb));
    // The colour cube fills indexes 16 to 231, at 16 + 36 * r + 6 * g + b. For r = 1, g = 2, b = 3
    // that is 67, with the levels 0x5F, 0x87 and 0xAF.
    for (int r = 0; r < 6; ++r) {
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; b < 6; ++b)
                ANSIcolors.append(QColor(levels[r], levels[g], levels[b]));
        }
    }
    for (int k = 0; k < 24; ++k) {
        // Indexes 232 to 255 hold greys from 8 to 238 in steps of 10; black and white are left out
        // because the parts above already have them.
        const int grey = 8 + 10 * k;
        ANSIcolors.append(QColor(grey, grey, grey));
    }
}

QString AppState::GetLocalIP()
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            // The first IPv4 address in the order the system lists its interfaces wins. An
            // interface with only IPv6 addresses is passed over and the search goes on.
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return entry.ip().toString();
        }
    }
    return QStringLiteral("127.0.0.1");
}
