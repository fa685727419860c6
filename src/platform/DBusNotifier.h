#pragma once

#include "platform/DesktopNotifier.h"

#include <QDBusConnection>
#include <QList>
#include <QObject>

namespace Platform {

// org.freedesktop.Notifications.Notify: summary = title; body = subtitle, a line break, text.
// Calls are asynchronous; without a notification service a notification is dropped quietly.
class DBusNotifier : public QObject, public DesktopNotifier
{
    Q_OBJECT

public:
    explicit DBusNotifier(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                          QObject *parent = nullptr);

    void post(const DesktopNotification &notification) override;

    // The body as sent; escaped when the server reads markup, so that a file or port name
    // cannot change how the text is shown.
    static QString bodyText(const DesktopNotification &notification, bool serverReadsMarkup);

private:
    enum class BodyKind { Unknown, Asking, Plain, Markup };
    void deliver(const DesktopNotification &notification);
    void askCapabilities();
    void send(const DesktopNotification &notification);

    QDBusConnection m_bus;
    BodyKind m_markup = BodyKind::Unknown;
    QList<DesktopNotification> m_waiting;
};

} // namespace Platform
