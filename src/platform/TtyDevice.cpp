#include "platform/TtyDevice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <climits>
#include <optional>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace Platform {

namespace {

struct DriverLine
{
    QString name;
    QString type;
    unsigned major = 0;
    unsigned firstMinor = 0;
    unsigned lastMinor = 0;
};

std::optional<dev_t> deviceNumber(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return std::nullopt;
    return st.st_rdev;
}

QList<DriverLine> parseDriverTable(const QByteArray &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QList<DriverLine> table;
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QStringList fields = line.split(blanks, Qt::SkipEmptyParts);
        if (fields.size() < 5)
            continue;
        const QStringList range = fields.at(3).split(QLatin1Char('-'));
        const unsigned first = range.first().toUInt();
        const unsigned last = range.size() > 1 ? range.at(1).toUInt() : first;
        table.append({fields.at(0), fields.at(4), fields.at(2).toUInt(), first, last});
    }
    return table;
}

// The kernel's tty driver table changes only when a driver comes or goes, and every device
// watch asks it for every named path: the whole program reads it at most once a second.
const QList<DriverLine> &driverTable(const QString &procRoot)
{
    static QString root;
    static QList<DriverLine> table;
    static QElapsedTimer age;
    if (root != procRoot || !age.isValid() || age.elapsed() >= 1000) {
        QFile file(procRoot + QStringLiteral("/tty/drivers"));
        table =
            file.open(QIODevice::ReadOnly) ? parseDriverTable(file.readAll()) : QList<DriverLine>();
        root = procRoot;
        age.start();
    }
    return table;
}

// The line of the tty driver table ("name /dev/x major minors type") that serves a device.
std::optional<DriverLine> driverLine(dev_t device, const QString &procRoot)
{
    const unsigned major = ::major(device);
    const unsigned minor = ::minor(device);
    for (const DriverLine &line : driverTable(procRoot)) {
        if (line.major == major && minor >= line.firstMinor && minor <= line.lastMinor)
            return line;
    }
    return std::nullopt;
}

QString firstLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readLine()).trimmed();
}

QString linkName(const QString &path)
{
    const QFileInfo link(path);
    return link.isSymLink() ? QFileInfo(link.symLinkTarget()).fileName() : QString();
}

// The device whose driver serves a tty: the serial core's own port and controller devices
// (driver "port", "ctrl") stand between the tty and the hardware's driver ("serial").
QString driverDevice(const QString &ttyDevice)
{
    QString folder = QFileInfo(ttyDevice).canonicalFilePath();
    while (linkName(folder + QStringLiteral("/subsystem")) == QLatin1String("serial-base"))
        folder = QFileInfo(folder).path();
    return folder;
}

// The USB device above a tty's sysfs device (the first folder with an "idVendor"), and the
// interface just below it.
void addUsbStrings(const QString &ttyDevice, const QString &sysRoot, TtyDevice::Details &details)
{
    QString folder = QFileInfo(ttyDevice).canonicalFilePath();
    const QString stop = QFileInfo(sysRoot).canonicalFilePath();
    QString interface;
    while (!folder.isEmpty() && folder != stop && folder != QLatin1String("/")) {
        if (QFile::exists(folder + QStringLiteral("/idVendor"))) {
            if (!interface.isEmpty())
                details.description = firstLine(interface + QStringLiteral("/interface"));
            if (details.description.isEmpty())
                details.description = firstLine(folder + QStringLiteral("/product"));
            details.manufacturer = firstLine(folder + QStringLiteral("/manufacturer"));
            return;
        }
        if (QFile::exists(folder + QStringLiteral("/bInterfaceNumber")))
            interface = folder;
        folder = QFileInfo(folder).path();
    }
}

// The serial core reports a port's clock beside the tty: the same base speed it answers
// TIOCGSERIAL with, read without opening the device. A port without a UART (type 0) has none.
int serialCoreBaseSpeed(const QString &ttyClass)
{
    const QString type = firstLine(ttyClass + QStringLiteral("/type"));
    if (type == QLatin1String("0"))
        return 0;
    bool ok = false;
    const qint64 clock = firstLine(ttyClass + QStringLiteral("/uartclk")).toLongLong(&ok);
    return ok && clock >= 16 ? int(qMin<qint64>(clock / 16, INT_MAX)) : 0;
}

} // namespace

bool TtyDevice::isTerminalDevice(const QString &path, const QString &procRoot)
{
    const auto device = deviceNumber(path);
    if (!device)
        return false;
    const auto line = driverLine(*device, procRoot);
    return line && !line->type.startsWith(QLatin1String("system")) &&
           line->type != QLatin1String("pty:master");
}

TtyDevice::Details TtyDevice::details(const QString &path, const QString &sysRoot,
                                      const QString &procRoot)
{
    Details result;
    // sysfs knows a device by its node's name; a link named by the user leads to that node.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    const QString name = QFileInfo(resolved.isEmpty() ? path : resolved).fileName();
    const QString ttyClass = sysRoot + QStringLiteral("/class/tty/") + name;
    const QString ttyDevice = ttyClass + QStringLiteral("/device");
    if (!name.isEmpty() && QFileInfo::exists(ttyDevice)) {
        result.driver = linkName(driverDevice(ttyDevice) + QStringLiteral("/driver"));
        addUsbStrings(ttyDevice, sysRoot, result);
        result.baseSpeed = serialCoreBaseSpeed(ttyClass);
    }
    if (result.driver.isEmpty()) {
        if (const auto device = deviceNumber(path)) {
            if (const auto line = driverLine(*device, procRoot))
                result.driver = line->name;
        }
    }
    return result;
}

} // namespace Platform
