// The application's one-second watch over the system's serial devices.
#include "app/App.h"

#include "connection/PortObject.h"
#include "connection/SerialPortCatalogue.h"
#include "platform/SerialDeviceList.h"
#include "stores/NotificationsGlobals.h"

namespace {

QStringList portNames(const QList<PortObject> &ports)
{
    // Keeps the order of the ports, one name for each.
    QStringList names;
    for (const PortObject &port : ports)
        names.append(port.Name);
    return names;
}

} // namespace

void App::settleDeviceMonitor()
{
    // Only where the next look would find the list as it is.
    if (!DeviceMonitor || !Pref_AutoRefreshSerialPorts || Pref_SkipPortEnumeration ||
        Platform::SerialDeviceList::count() != DeviceList.size())
        return;
    Platform::DeviceFolderWatch::restUntilChange(DeviceMonitor, deviceMonitorRestMs);
}

void App::DeviceMonitorAction()
{
    if (!Pref_AutoRefreshSerialPorts || Pref_SkipPortEnumeration)
        return;
    // Equal counts end the look here, so the ports are listed again only when a device has come or
    // gone.
    if (Platform::SerialDeviceList::count() == DeviceList.size())
        return;
    GetSerialPorts(false, false);
    // Numbers the notifications across both loops: two new ports and one lost get 0, 1 and 2.
    int counter = 0;
    const QStringList names = portNames(Ports);
    for (const PortObject &port : std::as_const(Ports)) {
        if (DeviceList.contains(port.Name, Qt::CaseInsensitive))
            continue;
        // A port "ttyUSB0" described as "USB Serial" is announced as "ttyUSB0 (USB Serial)";
        // without a description the name stands alone.
        QString text = port.Name;
        if (!port.Description().isEmpty())
            text += QStringLiteral(" (") + port.Description() + QLatin1Char(')');
        if (Pref_AllowNotifications) {
            NotificationsGlobals::SendNotification(text, QStringLiteral("Brenvale"),
                                                   QStringLiteral("Found New Serial Port:"), 1,
                                                   5000, counter++);
        }
    }
    for (const QString &name : std::as_const(DeviceList)) {
        if (names.contains(name, Qt::CaseInsensitive))
            continue;
        if (Pref_AllowNotifications) {
            NotificationsGlobals::SendNotification(name, QStringLiteral("Brenvale"),
                                                   QStringLiteral("Lost Serial Port:"), 2, 5000,
                                                   counter++);
        }
    }
    // Replaced only after both loops, which compare the old names with the new. It happens with
    // notifications off as well, otherwise the counts would go on differing and each tick would
    // list the ports again.
    DeviceList = names;
}
