/*
 * Builds the list of selectable ports from the system scan and the lines of "ports.ini", and
 * answers name and index lookups against it. GetSerialPorts registers the file's paths with the
 * device list before it scans, then appends those names of the file that resolve to a device.
 * Lookups read the Ports left by the last rebuild, so an index holds only until the next one.
 * IsPortAvailable, and GetPortNumber through it, can trigger such a rebuild. SystemHasPort ignores
 * Ports and asks the system afresh.
 */
#include "connection/SerialPortCatalogue.h"

#include "platform/Folders.h"

#include <QFile>
#include <QRegularExpression>

namespace {

const QString DefaultPortName = QStringLiteral("DefaultPortName");

} // namespace

void SerialPortCatalogue::setFolders(const QString &programFolder, const QString &preferencesFolder)
{
    m_programFolder = programFolder;
    m_preferencesFolder = preferencesFolder;
}

// The first existing file wins and the two are not merged; an empty result means that neither
// folder has one.
QString SerialPortCatalogue::portsFile() const
{
    const QString name = QStringLiteral("/ports.ini");
    const QString program = m_programFolder.isEmpty() ? Platform::programFolder() : m_programFolder;
    if (QFile::exists(program + name))
        return program + name;
    const QString preferences =
        m_preferencesFolder.isEmpty() ? Platform::applicationDataFolder() : m_preferencesFolder;
    if (QFile::exists(preferences + name))
        return preferences + name;
    return {};
}

QStringList SerialPortCatalogue::portNamesFromText(const QString &text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList names;
    for (const QString &line : text.split(lineEnd)) {
        if (!QString(line).remove(QLatin1Char(' ')).isEmpty())
            names.append(line);
    }
    return names;
}

SerialPortCatalogue::Warning SerialPortCatalogue::GetSerialPorts(bool showWarnings,
                                                                 bool refreshDeviceList)
{
    Ports.clear();
    const QStringList extraNames = portsFileNames();
    // A path of the file that is a terminal device is listed by the system's list, once.
    for (const QString &name : extraNames)
        Platform::SerialDeviceList::addNamedPath(name);
    bool failed = false;
    // With the scan skipped, Ports can still fill from the file's names, but DeviceList keeps its
    // former content even when a refresh is asked for.
    if (!m_skipEnumeration) {
        const Platform::SerialDeviceList::Enumeration found =
            Platform::SerialDeviceList::enumerate();
        failed = found.failed;
        for (const Platform::SerialDeviceInfo &device : found.devices)
            Ports.append(PortObject(device));
        if (refreshDeviceList) {
            DeviceList.clear();
            for (const PortObject &port : std::as_const(Ports))
                DeviceList.append(port.Name);
        }
    }
    // Taken before the file's names are added, so that the check below compares a path with the
    // scanned ports only.
    const qsizetype enumerated = Ports.size();
    for (const QString &name : extraNames) {
        if (isNamedPathIn(name, enumerated))
            continue;
        if (const auto device = Platform::SerialDeviceList::deviceWithName(name))
            Ports.append(PortObject(*device));
    }
    // Tested before the empty list, so a failed scan that left no ports returns EnumerationFailed.
    // Ports gathered so far stay listed.
    if (failed) {
        report(showWarnings, QStringLiteral("Error enumerating Serial Ports."),
               QStringLiteral("An error occured while enumeration the serial ports current present "
                              "in your system. Brenvale may not be able to access all the serial "
                              "ports your system has."));
        return Warning::EnumerationFailed;
    }
    if (Ports.isEmpty()) {
        report(showWarnings, QStringLiteral("No Serial Ports found."),
               QStringLiteral("Your system currently does not have any serial ports. Unless at "
                              "least one serial port is added to the system, this application "
                              "will not be usable."));
        return Warning::NoPorts;
    }
    return Warning::None;
}

QStringList SerialPortCatalogue::portsFileNames() const
{
    const QString path = portsFile();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return portNamesFromText(QString::fromUtf8(file.readAll()));
}

bool SerialPortCatalogue::isNamedPathIn(const QString &name, qsizetype count) const
{
    if (!name.startsWith(QLatin1Char('/')))
        return false;
    for (qsizetype i = 0; i < count; ++i) {
        if (Ports.at(i).Name == name)
            return true;
    }
    return false;
}

// Without a reporter the message is dropped; GetSerialPorts returns the same Warning either way.
void SerialPortCatalogue::report(bool show, const QString &message,
                                 const QString &explanation) const
{
    if (show && m_reporter)
        m_reporter(QStringLiteral("Brenvale - Warning"), message, explanation);
}

// All names are tried before any path, so a port whose Name equals the text wins over one that has
// it as its device path. The path comparison is case sensitive.
int SerialPortCatalogue::indexOf(const QString &name) const
{
    for (int i = 0; i < Ports.size(); ++i) {
        if (Ports.at(i).Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    // "/dev/ttyUSB0" is the port "ttyUSB0".
    if (name.startsWith(QLatin1Char('/'))) {
        for (int i = 0; i < Ports.size(); ++i) {
            if (Ports.at(i).Port.path == name)
                return i;
        }
    }
    return -1;
}

// An index past the end falls back to the first port: with three ports, 7 gives the name of port
// 0. A negative index or an empty list gives an empty string.
QString SerialPortCatalogue::GetPortName(int index) const
{
    if (index < 0 || Ports.isEmpty())
        return {};
    if (index >= Ports.size())
        return Ports.first().Name;
    return Ports.at(index).Name;
}

int SerialPortCatalogue::GetPortNumber(const QString &name)
{
    // Comes first because the default name may map to 0 only when a port 0 exists.
    if (Ports.isEmpty())
        return -1;
    if (name.compare(DefaultPortName, Qt::CaseInsensitive) == 0)
        return 0;
    if (!IsPortAvailable(name))
        return -1;
    return indexOf(name);
}

bool SerialPortCatalogue::IsPortAvailable(const QString &name)
{
    if (indexOf(name) >= 0)
        return true;
    const auto device = Platform::SerialDeviceList::deviceWithName(name);
    if (!device || device->ratedSpeed < 0)
        return false;
    // A path the user named that is a terminal device stays listed from now on.
    Platform::SerialDeviceList::addNamedPath(name);
    // Registering the path does not itself put it in Ports, so the list is rebuilt and searched
    // again. The rebuild shows no warning and leaves DeviceList alone.
    GetSerialPorts(false, false);
    return indexOf(name) >= 0;
}

void SerialPortCatalogue::takeNotedSpeeds()
{
    for (PortObject &port : Ports) {
        const QString path = port.Port.path.isEmpty() ? port.Name : port.Port.path;
        const int rate = Platform::SerialDeviceList::notedBaseSpeed(path);
        // Both copies are set so that the entry and its device record agree; a rate of zero or
        // less changes neither.
        if (rate > 0)
            port.MaximumSpeed = port.Port.maximumSpeed = rate;
    }
}

bool SerialPortCatalogue::SystemHasPort(const QString &name)
{
    const Platform::SerialDeviceList::Enumeration found = Platform::SerialDeviceList::enumerate();
    for (const Platform::SerialDeviceInfo &device : found.devices) {
        if (device.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    // A path (from "ports.ini", or typed) is present while the character device exists.
    return name.contains(QLatin1Char('/')) && Platform::SerialDeviceList::isCharacterDevice(name);
}
