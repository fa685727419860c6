#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QSocketNotifier;
class QTimer;

namespace Platform {

// One serial device as the system lists it.
struct SerialDeviceInfo
{
    QString name;            // device file name ("ttyUSB0"), or the path it was asked by
    QString path;            // full path of the device file
    QString inputDriverName; // Linux has one driver for both directions ("ftdi_sio")
    QString outputDriverName;
    int ratedSpeed = 0;   // 0: Linux does not tell
    int maximumSpeed = 0; // the driver's base speed where it reports one, else 0
    QString description;  // USB interface or product name, when the device is a USB adapter
    QString manufacturer; // USB manufacturer
};

// The system's serial devices: what QSerialPortInfo enumerates, then every path the user named
// that exists as a terminal device (a pseudo-terminal, a socat link), listed by that path for as
// long as it exists. Any character device can still be asked for by path.
class SerialDeviceList
{
public:
    struct Enumeration
    {
        QList<SerialDeviceInfo> devices;
        bool failed = false;
    };
    using Enumerator = std::function<Enumeration()>;

    static Enumeration enumerate();
    // The number of devices, enumerated again only after the device folder has changed.
    static int count();
    // True when the last count stands until the device watch reports a change: the device folder
    // and the folders of the named paths are watched, and the count was taken after the device
    // folder's last change had settled.
    static bool countStandsUntilChange();
    // By device file name (case ignored when there is no exact match) or by path.
    static std::optional<SerialDeviceInfo> deviceWithName(const QString &nameOrPath);
    static bool isCharacterDevice(const QString &path);

    // Takes a path the user named (a dialog, a settings file, "ports.ini") into every later
    // enumeration while it exists. True when it is an absolute path to a terminal device now.
    static bool addNamedPath(const QString &path);
    // The named paths and the devices they lead to, as absolute paths: the entries whose coming
    // and going changes the count.
    static QStringList namedPathEntries();
    // The folders where those entries can come and go.
    static QStringList namedPathFolders();

    // The base speed a driver reported for the device at path while it was open. Later
    // enumerations give it as the device's maximum speed while that device node exists.
    static void noteBaseSpeed(const QString &path, int rate);
    // The speed noted for the device node at path; 0 when none was.
    static int notedBaseSpeed(const QString &path);

    // Replaces the system's enumeration (tests); an empty function restores it. With a folder,
    // the count is kept until that folder changes, as it is for /dev; without, never kept. The
    // named paths are forgotten.
    static void setEnumerator(Enumerator enumerator, const QString &folder = QString());
};

// Reports changes of the device folder, and of the folders that hold the named paths and the
// devices they lead to, as they happen, so that those who follow the device count can sleep until
// one comes instead of looking several times a second.
class DeviceFolderWatch : public QObject
{
    Q_OBJECT

public:
    // The program's watch, made on first use (in the main thread, with an application object);
    // nullptr without one.
    static DeviceFolderWatch *instance();
    ~DeviceFolderWatch() override;
    // True while changes are reported: every folder is watched and no report was lost.
    bool isLive() const { return m_fd >= 0 && m_wd >= 0 && m_namedLive; }
    // Lets a repeating timer that follows the device count rest while the count stands until
    // the next reported change: it runs at restMs, and that change gives it back its period.
    // Nothing happens when the timer is stopped or resting already, or the count may not stand.
    static void restUntilChange(QTimer *timer, int restMs);
    static bool isResting(const QTimer *timer);

signals:
    void changed();

private:
    explicit DeviceFolderWatch(QObject *parent);
    void watch(const QString &folder);
    // Follows the named paths' folders; true when a folder was newly taken in.
    bool watchNamedFolders();
    void forgetNamedFolder(const QString &folder);
    bool isNamedEntry(int wd, const char *name) const;
    void onReadable();

    int m_fd = -1;
    int m_wd = -1;
    QString m_folder;
    QHash<QString, int> m_named;  // folder -> watch
    QSet<QString> m_namedEntries; // what in those folders is followed
    quint64 m_namedGeneration = 0;
    bool m_namedLive = true;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace Platform
