#include "platform/SerialDeviceList.h"

#include <QFileInfo>
#include <QSerialPortInfo>
#include <QStringList>

#include <sys/stat.h>

namespace Platform {

namespace {

// Tests of the whole program set BRENVALE_TEST_SERIAL_DEVICES (names separated by ':', possibly
// none) so that the machine's own ports do not change what they see.
std::optional<SerialDeviceList::Enumeration> testEnumeration()
{
    if (!qEnvironmentVariableIsSet("BRENVALE_TEST_SERIAL_DEVICES"))
        return std::nullopt;
    SerialDeviceList::Enumeration result;
    const QStringList names = qEnvironmentVariable("BRENVALE_TEST_SERIAL_DEVICES")
                                  .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &name : names) {
        SerialDeviceInfo info;
        info.name = name;
        info.path = QStringLiteral("/dev/") + name;
        result.devices.append(info);
    }
    return result;
}

SerialDeviceList::Enumeration systemEnumeration()
{
    if (auto fixed = testEnumeration())
        return *fixed;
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
