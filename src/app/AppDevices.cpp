// The application's serial-port catalogue and its one-second watch over the system's devices.
#include "app/App.h"

#include "connection/PortObject.h"
#include "connection/SerialPortCatalogue.h"
#include "diagnostics/NotificationsGlobals.h"
#include "platform/Folders.h"
#include "platform/SerialDeviceList.h"

namespace {

QStringList portNames(const QList<std::shared_ptr<PortObject>> &ports)
{
    QStringList names;
    for (const auto &port : ports)
        names.append(port->Name);
    return names;
}

} // namespace

void App::GetSerialPorts(bool showWarnings, bool refreshDeviceList)
{
    SerialPortCatalogue catalogue;
    catalogue.setSkipEnumeration(Pref_SkipPortEnumeration);
    catalogue.setFolders(Platform::programFolder(), Pref ? Pref->Dir() : QString());
    catalogue.setWarningReporter(
        [this](const QString &title, const QString &message, const QString &explanation) {
            ErrorMessage(title, message, explanation, nullptr, false, 3);
        });
    catalogue.GetSerialPorts(showWarnings, refreshDeviceList);
    Ports.clear();
    for (const PortObject &port : std::as_const(catalogue.Ports))
        Ports.append(std::make_shared<PortObject>(port));
    if (refreshDeviceList)
        DeviceList = catalogue.DeviceList;
}

int App::GetPortNumber(const QString &name) const
{
    for (qsizetype i = 0; i < Ports.size(); ++i) {
        const PortObject &port = *Ports.at(i);
        if (port.Name.compare(name, Qt::CaseInsensitive) == 0 || port.Port.path == name)
            return int(i);
    }
    return -1;
}

bool App::SystemHasPort(const QString &name)
{
    return SerialPortCatalogue::SystemHasPort(name);
}

void App::DeviceMonitorAction()
{
    if (!Pref_AutoRefreshSerialPorts || Pref_SkipPortEnumeration)
        return;
    if (Platform::SerialDeviceList::count() == DeviceList.size())
        return;
    GetSerialPorts(false, false);
    int counter = 0;
    const QStringList names = portNames(Ports);
    for (const auto &port : std::as_const(Ports)) {
        if (DeviceList.contains(port->Name, Qt::CaseInsensitive))
            continue;
        QString text = port->Name;
        if (!port->Description().isEmpty())
            text += QStringLiteral(" (") + port->Description() + QLatin1Char(')');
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
    DeviceList = names;
}
