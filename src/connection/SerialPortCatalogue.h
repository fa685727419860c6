#pragma once

#include "connection/PortObject.h"

#include <QList>
#include <QStringList>

#include <functional>

// The serial ports the user can pick: the system's devices (with the paths the user named), then
// the names of "ports.ini" (looked for in the program's folder, then in the preferences folder).
// Names compare without regard to letter case; a full path also finds the port of that device.
class SerialPortCatalogue
{
public:
    enum class Warning { None, EnumerationFailed, NoPorts };
    // Shows a warning (title, message, explanation) with no window and the stop icon.
    using WarningReporter = std::function<void(const QString &title, const QString &message,
                                               const QString &explanation)>;

    QList<PortObject> Ports;
    QStringList DeviceList;

    void setWarningReporter(WarningReporter reporter) { m_reporter = std::move(reporter); }
    void setSkipEnumeration(bool skip) { m_skipEnumeration = skip; }
    // Folders searched for "ports.ini"; empty uses the program's and the preferences folder.
    void setFolders(const QString &programFolder, const QString &preferencesFolder);

    // Rebuilds Ports; with showWarnings a failed or empty scan is reported; with refreshDeviceList
    // DeviceList becomes the names the system enumerated. Returns what was found wrong.
    Warning GetSerialPorts(bool showWarnings, bool refreshDeviceList);
    QString GetPortName(int index) const;
    int GetPortNumber(const QString &name);
    bool IsPortAvailable(const QString &name);
    static bool SystemHasPort(const QString &name);
    // Gives the listed ports the base speed their drivers reported when the ports were last
    // opened, as their maximum speed.
    void takeNotedSpeeds();

    // The lines of "ports.ini" that name a port: blank lines dropped, the rest as written.
    static QStringList portNamesFromText(const QString &text);

private:
    int indexOf(const QString &name) const;
    QString portsFile() const;
    QStringList portsFileNames() const;
    // Whether name is a path that the first count ports list already (a named path).
    bool isNamedPathIn(const QString &name, qsizetype count) const;
    void report(bool show, const QString &message, const QString &explanation) const;

    WarningReporter m_reporter;
    bool m_skipEnumeration = false;
    QString m_programFolder;
    QString m_preferencesFolder;
};
