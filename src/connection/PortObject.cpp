/*
 * Copies a device record into the fields of a catalogue entry and looks up a device's description
 * by name.
 */
#include "connection/PortObject.h"

PortObject::PortObject(const Platform::SerialDeviceInfo &device)
    : Port(device)
    , Name(device.name)
    , OutputDriverName(device.outputDriverName)
    , InputDriverName(device.inputDriverName)
    , RatedSpeed(device.ratedSpeed)
    , MaximumSpeed(device.maximumSpeed)
    , Manufacturer(device.manufacturer)
    , DeviceName(device.description)
{}

std::optional<std::pair<QString, QString>> PortObject::GetSerialPortDescription(const QString &name)
{
    const auto device = Platform::SerialDeviceList::deviceWithName(name);
    // Either text alone is enough: a device with a manufacturer but no description still returns a
    // pair.
    if (!device || (device->description.isEmpty() && device->manufacturer.isEmpty()))
        return std::nullopt;
    return std::make_pair(device->description, device->manufacturer);
}
