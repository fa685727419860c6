#pragma once

#include <QString>
#include <QTemporaryDir>

// Stands in for the system's list of serial devices while it lives: every entry of a temporary
// folder that leads to a character device counts as one device, named by the entry. Plugging
// links a device (a pty's slave) into the folder; unplugging removes the link.
class DeviceFolder
{
public:
    DeviceFolder();
    ~DeviceFolder();
    DeviceFolder(const DeviceFolder &) = delete;
    DeviceFolder &operator=(const DeviceFolder &) = delete;

    QString path() const { return mDir.path(); }
    bool plug(const QString &name, const QString &devicePath);
    bool unplug(const QString &name);

private:
    QTemporaryDir mDir;
};
