#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace Platform {

// One serial device as the system lists it.
struct SerialDeviceInfo
{
    QString name;            // device file name ("ttyUSB0"), or the path it was asked by
    QString path;            // full path of the device file
    QString inputDriverName; // Linux has one device file for both directions: the path
    QString outputDriverName;
    int ratedSpeed = 0; // not known on Linux
    int maximumSpeed = 0;
    QString description;  // USB product name, when the device is a USB adapter
    QString manufacturer; // USB manufacturer
};

// The system's serial devices: what QSerialPortInfo enumerates, plus any character device asked
// for by path (a pseudo-terminal, a socat link), which is present while the path exists.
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
    // By device file name (case ignored when there is no exact match) or by path.
    static std::optional<SerialDeviceInfo> deviceWithName(const QString &nameOrPath);
    static bool isCharacterDevice(const QString &path);

    // Replaces the system's enumeration (tests); an empty function restores it. With a folder,
    // the count is kept until that folder changes, as it is for /dev; without, never kept.
    static void setEnumerator(Enumerator enumerator, const QString &folder = QString());
};

} // namespace Platform
