/*
 * Replaces the enumerator of the serial device list with one that reads a temporary folder afresh
 * at each call, so that links made by plug() and removed by unplug() show in the next enumeration.
 * The destructor sets an empty enumerator in its place.
 */
#include "DeviceFolder.h"

#include "platform/SerialDeviceList.h"

#include <QDir>
#include <QFile>

DeviceFolder::DeviceFolder()
{
    // Copied into the lambda by value, so the enumerator keeps no pointer to this object.
    const QString folder = mDir.path();
    Platform::SerialDeviceList::setEnumerator(
        [folder] {
            Platform::SerialDeviceList::Enumeration found;
            // Without QDir::System, entries that lead to device files would be left out, as they
            // are not regular files.
            const QFileInfoList entries = QDir(folder).entryInfoList(
                QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
            for (const QFileInfo &entry : entries) {
                if (!Platform::SerialDeviceList::isCharacterDevice(entry.filePath()))
                    continue;
                Platform::SerialDeviceInfo device;
                device.name = entry.fileName();
                device.path = entry.filePath();
                device.inputDriverName = device.path;
                device.outputDriverName = device.path;
                found.devices.append(device);
            }
            return found;
        },
        folder);
}

DeviceFolder::~DeviceFolder()
{
    Platform::SerialDeviceList::setEnumerator({});
}

bool DeviceFolder::plug(const QString &name, const QString &devicePath)
{
    // The first argument is the link's target. A name already plugged in makes this return false.
    return QFile::link(devicePath, QDir(mDir.path()).filePath(name));
}

bool DeviceFolder::unplug(const QString &name)
{
    return QFile::remove(QDir(mDir.path()).filePath(name));
}
