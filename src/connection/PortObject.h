#pragma once

#include "platform/SerialDeviceList.h"

#include <QString>

#include <optional>
#include <utility>

// One serial port of the catalogue, with its USB description when it is a USB adapter.
class PortObject
{
public:
    PortObject() = default;
    explicit PortObject(const Platform::SerialDeviceInfo &device);

    Platform::SerialDeviceInfo Port;
    QString Name;
    QString OutputDriverName;
    QString InputDriverName;
    int RatedSpeed = 0;
    int MaximumSpeed = 0;
    QString Manufacturer;
    QString DeviceName;

    QString Description() const { return Manufacturer; }

    // (USB product name, manufacturer) of a device, or nothing when the system has none.
    static std::optional<std::pair<QString, QString>> GetSerialPortDescription(const QString &name);
};
