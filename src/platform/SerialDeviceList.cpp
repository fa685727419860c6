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

// A device node coming or going changes its folder's time stamp, so the count of the last
// enumeration stands until it does: one stat() instead of walking sysfs with hundreds of system
// calls, several times a second. An enumeration taken just after a change may have raced the
// device's set-up, so it is repeated until one is taken a settling time after the change.
struct CountCache
{
    qint64 folderStamp = -1;
    qint64 takenAt = 0; // same clock as the stamp
    int count = 0;
};

constexpr qint64 settleNs = 2'000'000'000;

QString &watchedFolder()
{
    static QString folder = QStringLiteral("/dev");
    return folder;
}

CountCache &countCache()
{
    static CountCache cache;
    return cache;
}

qint64 folderStamp()
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(watchedFolder()).constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

qint64 wallClockNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

bool countIsCached()
{
    const bool watched = enumeratorIsSystem() || watchedFolder() != QLatin1String("/dev");
    return watched && !qEnvironmentVariableIsSet("BRENVALE_TEST_SERIAL_DEVICES");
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
    if (!countIsCached())
        return int(enumerate().devices.size());
    CountCache &cache = countCache();
    const qint64 stamp = folderStamp();
    if (stamp >= 0 && stamp == cache.folderStamp && cache.takenAt - stamp >= settleNs)
        return cache.count;
    cache.takenAt = wallClockNs();
    cache.count = int(enumerate().devices.size());
    cache.folderStamp = stamp;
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

void SerialDeviceList::setEnumerator(Enumerator replacement, const QString &folder)
{
    enumeratorIsSystem() = !replacement;
    enumerator() = replacement ? std::move(replacement) : Enumerator(systemEnumeration);
    watchedFolder() = folder.isEmpty() ? QStringLiteral("/dev") : folder;
    countCache() = CountCache();
}

} // namespace Platform
