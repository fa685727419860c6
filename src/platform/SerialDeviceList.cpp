#include "platform/SerialDeviceList.h"

#include "platform/TtyDevice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSerialPortInfo>
#include <QSet>
#include <QSocketNotifier>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace Platform {

namespace {

// Rides on a resting timer and holds its period until the watch's next change.
class TimerRest : public QObject
{
public:
    TimerRest(QTimer *timer, int period)
        : QObject(timer)
        , period(period)
    {}
    const int period;
};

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
        const TtyDevice::Details details = TtyDevice::details(info.path);
        info.inputDriverName = details.driver;
        info.outputDriverName = details.driver;
        info.description = details.description.isEmpty() ? port.description() : details.description;
        info.manufacturer =
            details.manufacturer.isEmpty() ? port.manufacturer() : details.manufacturer;
        info.maximumSpeed = details.baseSpeed;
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
    int count = 0;      // of the system's devices, without the named paths
    QSet<quint64> deviceNumbers;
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

SerialDeviceInfo deviceInfo(const QString &name, const QString &path)
{
    const TtyDevice::Details details = TtyDevice::details(path);
    SerialDeviceInfo info;
    info.name = name;
    info.path = path;
    info.inputDriverName = details.driver;
    info.outputDriverName = details.driver;
    info.description = details.description;
    info.manufacturer = details.manufacturer;
    info.maximumSpeed = details.baseSpeed;
    return info;
}

std::optional<SerialDeviceInfo> deviceAtPath(const QString &name, const QString &path)
{
    if (!SerialDeviceList::isCharacterDevice(path))
        return std::nullopt;
    SerialDeviceInfo info = deviceInfo(name, path);
    if (info.maximumSpeed <= 0)
        info.maximumSpeed = SerialDeviceList::notedBaseSpeed(path);
    return info;
}

// A device node by what stays the same while it exists: a node made again for a device plugged
// again (another adapter, perhaps) is another node.
struct NodeIdentity
{
    quint64 fileSystem = 0;
    quint64 inode = 0;
    quint64 device = 0;
    qint64 changed = 0; // a node made anew in the same place is changed at its making
    bool operator==(const NodeIdentity &) const = default;
};

std::optional<NodeIdentity> nodeIdentity(const QString &path)
{
    struct stat st
    {
    };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 ||
        !S_ISCHR(st.st_mode))
        return std::nullopt;
    return NodeIdentity{quint64(st.st_dev), quint64(st.st_ino), quint64(st.st_rdev),
                        qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
}

struct NotedSpeed
{
    QString path;
    NodeIdentity node;
    int rate = 0;
};

// One entry per device node opened, and only while the node exists.
QList<NotedSpeed> &notedSpeeds()
{
    static QList<NotedSpeed> speeds;
    return speeds;
}

QStringList &namedPaths()
{
    static QStringList paths;
    return paths;
}

// Goes up whenever the named paths change, so that the watch follows their folders.
quint64 &namedGeneration()
{
    static quint64 generation = 1;
    return generation;
}

constexpr uint32_t folderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                  IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

std::optional<quint64> deviceNumber(const QString &path)
{
    struct stat st
    {
    };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 ||
        !S_ISCHR(st.st_mode))
        return std::nullopt;
    return quint64(st.st_rdev);
}

QSet<quint64> deviceNumbers(const QList<SerialDeviceInfo> &devices)
{
    QSet<quint64> numbers;
    for (const SerialDeviceInfo &device : devices) {
        if (const auto number = deviceNumber(device.path))
            numbers.insert(*number);
    }
    return numbers;
}

// The named paths that are terminal devices now, leaving out those that lead to a device the
// system lists already.
QStringList listedNamedPaths(const QSet<quint64> &systemDevices)
{
    QStringList listed;
    for (const QString &path : std::as_const(namedPaths())) {
        const auto number = deviceNumber(path);
        if (number && !systemDevices.contains(*number) && TtyDevice::isTerminalDevice(path))
            listed.append(path);
    }
    return listed;
}

} // namespace

SerialDeviceList::Enumeration SerialDeviceList::enumerate()
{
    Enumeration found = enumerator()();
    for (const QString &path : listedNamedPaths(deviceNumbers(found.devices)))
        found.devices.append(deviceInfo(path, path));
    if (!notedSpeeds().isEmpty()) {
        for (SerialDeviceInfo &device : found.devices) {
            if (device.maximumSpeed <= 0)
                device.maximumSpeed = notedBaseSpeed(device.path);
        }
    }
    return found;
}

void SerialDeviceList::noteBaseSpeed(const QString &path, int rate)
{
    const auto node = nodeIdentity(path);
    if (!node || rate <= 0)
        return;
    QList<NotedSpeed> &speeds = notedSpeeds();
    speeds.removeIf([&node](const NotedSpeed &noted) {
        return noted.node == *node || nodeIdentity(noted.path) != noted.node;
    });
    speeds.append({path, *node, rate});
}

int SerialDeviceList::notedBaseSpeed(const QString &path)
{
    if (notedSpeeds().isEmpty())
        return 0;
    const auto node = nodeIdentity(path);
    for (const NotedSpeed &noted : std::as_const(notedSpeeds())) {
        if (node && noted.node == *node)
            return noted.rate;
    }
    return 0;
}

// The named paths are looked at every time: they live outside the watched folder.
int SerialDeviceList::count()
{
    if (!countIsCached())
        return int(enumerate().devices.size());
    CountCache &cache = countCache();
    const qint64 stamp = folderStamp();
    if (stamp < 0 || stamp != cache.folderStamp || cache.takenAt - stamp < settleNs) {
        cache.takenAt = wallClockNs();
        const QList<SerialDeviceInfo> devices = enumerator()().devices;
        cache.count = int(devices.size());
        cache.deviceNumbers = namedPaths().isEmpty() ? QSet<quint64>() : deviceNumbers(devices);
        cache.folderStamp = stamp;
    }
    if (namedPaths().isEmpty())
        return cache.count;
    return cache.count + int(listedNamedPaths(cache.deviceNumbers).size());
}

bool SerialDeviceList::countStandsUntilChange()
{
    if (!countIsCached())
        return false;
    const quint64 generation = namedGeneration();
    const DeviceFolderWatch *watch = DeviceFolderWatch::instance();
    // A folder taken into the watch just now was not watched when the count was taken.
    if (generation != namedGeneration())
        return false;
    const CountCache &cache = countCache();
    return watch && watch->isLive() && cache.folderStamp >= 0 &&
           cache.takenAt - cache.folderStamp >= settleNs;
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

bool SerialDeviceList::addNamedPath(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')) || !TtyDevice::isTerminalDevice(path))
        return false;
    if (!namedPaths().contains(path)) {
        namedPaths().append(path);
        ++namedGeneration();
        countCache() = CountCache(); // the device numbers are kept only while paths are named
    }
    return true;
}

QStringList SerialDeviceList::namedPathEntries()
{
    QStringList entries;
    for (const QString &path : std::as_const(namedPaths())) {
        const QFileInfo named(path);
        entries << named.absoluteFilePath();
        // A link's device can go while the link stays (a closed pseudo-terminal).
        if (const QString device = named.canonicalFilePath(); !device.isEmpty())
            entries << device;
    }
    entries.removeDuplicates();
    return entries;
}

QStringList SerialDeviceList::namedPathFolders()
{
    QStringList folders;
    for (const QString &entry : namedPathEntries())
        folders << QFileInfo(entry).absolutePath();
    folders.removeDuplicates();
    folders.removeAll(watchedFolder());
    return folders;
}

void SerialDeviceList::setEnumerator(Enumerator replacement, const QString &folder)
{
    namedPaths().clear();
    ++namedGeneration();
    enumeratorIsSystem() = !replacement;
    enumerator() = replacement ? std::move(replacement) : Enumerator(systemEnumeration);
    watchedFolder() = folder.isEmpty() ? QStringLiteral("/dev") : folder;
    countCache() = CountCache();
}

DeviceFolderWatch *DeviceFolderWatch::instance()
{
    static QPointer<DeviceFolderWatch> watch;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    if (!watch || watch->parent() != app)
        watch = new DeviceFolderWatch(app);
    if (watch->m_folder != watchedFolder())
        watch->watch(watchedFolder());
    if (watch->m_namedGeneration != namedGeneration() && watch->watchNamedFolders())
        ++namedGeneration(); // a count taken before cannot stand
    return watch;
}

void DeviceFolderWatch::restUntilChange(QTimer *timer, int restMs)
{
    if (!timer->isActive() || isResting(timer) || !SerialDeviceList::countStandsUntilChange())
        return;
    auto *rest = new TimerRest(timer, timer->interval());
    timer->setInterval(qMax(rest->period, restMs));
    connect(
        instance(), &DeviceFolderWatch::changed, timer,
        [timer, rest] {
            if (timer->isActive())
                timer->setInterval(rest->period);
            delete rest;
        },
        Qt::SingleShotConnection);
}

bool DeviceFolderWatch::isResting(const QTimer *timer)
{
    return timer->findChild<TimerRest *>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

DeviceFolderWatch::DeviceFolderWatch(QObject *parent)
    : QObject(parent)
    , m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &DeviceFolderWatch::onReadable);
}

DeviceFolderWatch::~DeviceFolderWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void DeviceFolderWatch::watch(const QString &folder)
{
    m_folder = folder;
    if (m_fd < 0)
        return;
    if (m_wd >= 0)
        ::inotify_rm_watch(m_fd, m_wd);
    // Exactly what changes the folder's time stamp, the count's key: entries made, removed or
    // renamed. Writes to the devices in it are not reported.
    m_wd = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), folderEvents);
}

bool DeviceFolderWatch::watchNamedFolders()
{
    m_namedGeneration = namedGeneration();
    if (m_fd < 0)
        return false;
    const QStringList wanted = SerialDeviceList::namedPathFolders();
    const QStringList entries = SerialDeviceList::namedPathEntries();
    m_namedEntries = QSet<QString>(entries.begin(), entries.end());
    for (const QString &folder : m_named.keys()) {
        if (!wanted.contains(folder))
            forgetNamedFolder(folder);
    }
    bool added = false;
    m_namedLive = true;
    for (const QString &folder : wanted) {
        if (m_named.contains(folder))
            continue;
        const int wd =
            ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), folderEvents);
        // A folder that cannot be watched: those who follow the count keep looking.
        if (wd < 0) {
            m_namedLive = false;
            continue;
        }
        m_named.insert(folder, wd);
        added = true;
    }
    return added;
}

void DeviceFolderWatch::forgetNamedFolder(const QString &folder)
{
    const int wd = m_named.take(folder);
    // Two names of one folder, or the device folder itself, share the kernel's watch.
    if (wd != m_wd && !m_named.values().contains(wd))
        ::inotify_rm_watch(m_fd, wd);
}

bool DeviceFolderWatch::isNamedEntry(int wd, const char *name) const
{
    const QString entry = QFile::decodeName(name);
    for (auto it = m_named.cbegin(); it != m_named.cend(); ++it) {
        if (it.value() == wd && m_namedEntries.contains(QDir(it.key()).filePath(entry)))
            return true;
    }
    return false;
}

void DeviceFolderWatch::onReadable()
{
    alignas(inotify_event) char buffer[4096];
    bool seen = false;
    bool gone = false;
    bool namedSeen = false;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event)) + event->len;
            // An overflow lost reports: everyone looks again.
            if (event->mask & IN_Q_OVERFLOW) {
                seen = true;
                continue;
            }
            const bool lost = event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF);
            if (event->wd != m_wd && m_named.key(event->wd).isEmpty())
                continue; // a folder watched before
            if (event->wd != m_wd) {
                // Other entries of a named path's folder (other pseudo-terminals) change no count.
                if (!lost && event->len > 0 && !isNamedEntry(event->wd, event->name))
                    continue;
                seen = true;
                namedSeen = true;
                // A named path's folder went: nothing more is heard of it.
                if (lost) {
                    m_named.remove(m_named.key(event->wd));
                    m_namedLive = false;
                }
                continue;
            }
            seen = true;
            // The folder itself went: nothing is reported from now on, so those who follow the
            // count go back to looking.
            if (lost)
                gone = true;
        }
    }
    if (gone) {
        ::inotify_rm_watch(m_fd, m_wd);
        m_wd = -1;
    }
    // A link may now lead to a device in another folder: the next look follows the folders anew.
    if (namedSeen)
        m_namedGeneration = 0;
    if (seen)
        emit changed();
}

} // namespace Platform
