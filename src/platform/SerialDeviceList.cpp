#include "platform/SerialDeviceList.h"

#include <QFileInfo>
#include <QSerialPortInfo>
#include <QStringList>

#include <sys/stat.h>
#include <time.h>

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

bool &enumeratorIsSystem()
{
    static bool system = true;
    return system;
}

// A device node coming or going changes the device folder's time stamp, so the count of the
// last enumeration stands until it does. Enumerating walks sysfs with thousands of system calls,
// and the monitors ask several times a second.
struct CountCache
{
    qint64 folderStamp = -1;
    qint64 takenAt = 0;
    int count = 0;
};

constexpr qint64 countCacheLimitNs = 10'000'000'000; // re-enumerate at least this often

qint64 deviceFolderStamp()
{
    struct stat st
    {
    };
    if (::stat("/dev", &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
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
    if (!enumeratorIsSystem() || qEnvironmentVariableIsSet("BRENVALE_TEST_SERIAL_DEVICES"))
        return int(enumerate().devices.size());
    static CountCache cache;
    const qint64 stamp = deviceFolderStamp();
    const qint64 now = monotonicNs();
    if (stamp >= 0 && stamp == cache.folderStamp && now - cache.takenAt < countCacheLimitNs)
        return cache.count;
    cache.count = int(enumerate().devices.size());
    cache.folderStamp = stamp;
    cache.takenAt = now;
    return cache.count;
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
    enumeratorIsSystem() = !replacement;
    enumerator() = replacement ? std::move(replacement) : Enumerator(systemEnumeration);
}

} // namespace Platform
