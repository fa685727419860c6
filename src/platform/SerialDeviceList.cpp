#include "platform/SerialDeviceList.h"

#include <QFileInfo>
#include <QSerialPortInfo>

#include <sys/stat.h>

namespace Platform {

namespace {

SerialDeviceList::Enumeration systemEnumeration()
{
    SerialDeviceList::Enumeration result;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &port : ports) {
        SerialDeviceInfo info;
        info.name = port.portName();
        info.path = port.systemLocation();
        info.inputDriverName = info.path;
        info.outputDriverName = info.path;
        info.description = port.description();
        info.manufacturer = port.manufacturer();
        result.devices.append(info);
    }
    return result;
}

SerialDeviceList::Enumerator &enumerator()
{
    static SerialDeviceList::Enumerator current = systemEnumeration;
    return current;
}

std::optional<SerialDeviceInfo> deviceAtPath(const QString &name, const QString &path)
{
    if (!SerialDeviceList::isCharacterDevice(path))
        return std::nullopt;
    SerialDeviceInfo info;
    info.name = name;
    info.path = path;
    info.inputDriverName = path;
    info.outputDriverName = path;
    return info;
}

} // namespace

SerialDeviceList::Enumeration SerialDeviceList::enumerate()
{
    return enumerator()();
}

int SerialDeviceList::count()
{
    return int(enumerate().devices.size());
}

bool SerialDeviceList::isCharacterDevice(const QString &path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

std::optional<SerialDeviceInfo> SerialDeviceList::deviceWithName(const QString &nameOrPath)
{
    if (nameOrPath.isEmpty())
        return std::nullopt;
    if (nameOrPath.contains(QLatin1Char('/')))
        return deviceAtPath(nameOrPath, nameOrPath);
    const QList<SerialDeviceInfo> devices = enumerate().devices;
    for (const SerialDeviceInfo &device : devices) {
        if (device.name == nameOrPath)
            return device;
    }
    for (const SerialDeviceInfo &device : devices) {
        if (device.name.compare(nameOrPath, Qt::CaseInsensitive) == 0)
            return device;
    }
    return deviceAtPath(nameOrPath, QStringLiteral("/dev/") + nameOrPath);
}

void SerialDeviceList::setEnumerator(Enumerator replacement)
{
    enumerator() = replacement ? std::move(replacement) : Enumerator(systemEnumeration);
}

} // namespace Platform
