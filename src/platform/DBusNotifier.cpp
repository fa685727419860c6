/*
 * Sends notifications to the desktop's notification service over D-Bus without blocking. A posted
 * notification passes, after any delay, to deliver(), which sends it directly once m_markup tells
 * whether the server reads markup in the body. Until then it joins m_waiting, and the first to
 * arrive sets off the capabilities query, whose reply settles m_markup and sends the queue in
 * order.
 */
#include "platform/DBusNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>
#include <QVariantMap>

namespace Platform {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
} // namespace

DBusNotifier::DBusNotifier(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{}

void DBusNotifier::post(const DesktopNotification &notification)
{
    // Zero or a negative delay is handled before post() returns. A delayed notification is lost if
    // the notifier is destroyed first, as the timer is tied to it.
    if (notification.delaySeconds > 0)
        // Precise: a coarse timer may fire a twentieth early, before the moment asked for.
        QTimer::singleShot(notification.delaySeconds * 1000, Qt::PreciseTimer, this,
                           [this, notification] { deliver(notification); });
    else
        deliver(notification);
}

QString DBusNotifier::bodyText(const DesktopNotification &notification, bool serverReadsMarkup)
{
    // Subtitle "A" and text "x&y" give "A", a line break and "x&amp;y" when the server reads
    // markup; without a subtitle there is no leading break.
    QString body = notification.subtitle.isEmpty()
                       ? notification.text
                       : notification.subtitle + QLatin1Char('\n') + notification.text;
    return serverReadsMarkup ? body.toHtmlEscaped() : body;
}

void DBusNotifier::deliver(const DesktopNotification &notification)
{
    if (m_markup == BodyKind::Plain || m_markup == BodyKind::Markup) {
        send(notification);
        return;
    }
    m_waiting.append(notification);
    // While a query is in flight the state is Asking, so later notifications only queue behind it.
    if (m_markup == BodyKind::Unknown)
        askCapabilities();
}

void DBusNotifier::askCapabilities()
{
    m_markup = BodyKind::Asking;
    const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                             QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QStringList> reply = *w;
        if (reply.isError()) {
            // No service now: drop what waited and ask again with the next notification.
            m_markup = BodyKind::Unknown;
            m_waiting.clear();
            return;
        }
        // Set before the queue goes out, since send() chooses the escaping by it.
        m_markup = reply.value().contains(QStringLiteral("body-markup")) ? BodyKind::Markup
                                                                         : BodyKind::Plain;
        const QList<DesktopNotification> waiting = std::exchange(m_waiting, {});
        for (const DesktopNotification &n : waiting)
            send(n);
    });
}

void DBusNotifier::send(const DesktopNotification &notification)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("brenvale"));
    hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    // The casts fix the D-Bus argument types: unsigned 0 replaces no earlier notification, signed
    // -1 leaves the expiry to the server.
    call << QStringLiteral("Brenvale") << uint(0) << QStringLiteral("brenvale")
         << notification.title << bodyText(notification, m_markup == BodyKind::Markup)
         << QStringList() << hints << int(-1);
    m_bus.asyncCall(call);
}

} // namespace Platform
