/*
 * Composes the status bar's texts, tips and colours from one snapshot of inputs, without touching
 * a widget or keeping state between calls. compose() starts from an empty result and passes it to
 * the port and state helpers, which fill in their own fields. The state text grows by appending,
 * in the order connection, capture, transfer note, macro, and a later part may override the colour
 * an earlier one set. The dark flag picks lighter variants of the same three colours.
 */
#include "terminal/StatusTexts.h"

#include <algorithm>

namespace {

QColor normalColor(bool dark)
{
    return dark ? QColor(0xFF, 0xFF, 0xFF) : QColor(0, 0, 0);
}

QColor redColor(bool dark)
{
    return dark ? QColor(0xFF, 0x7F, 0x7F) : QColor(0xFF, 0, 0);
}

QColor blueColor(bool dark)
{
    return dark ? QColor(0x7F, 0x7F, 0xFF) : QColor(0, 0, 0xFF);
}

// Gives for example "9600 8-N-1" for baudText "9600", dataBits 3, parity 0 and stopBits 0. The
// numbers are list positions, not the values shown, and one out of range leaves its place empty
// because value() returns an empty string.
QString settingsText(const StatusInputs &in)
{
    static const QStringList dataBits = {"5", "6", "7", "8"};
    static const QStringList parity = {"N", "O", "E", "S", "M"};
    const QString stop = in.stopBits == -1  ? QStringLiteral("0")
                         : in.stopBits == 0 ? QStringLiteral("1")
                         : in.stopBits == 1 ? QStringLiteral("1.5")
                         : in.stopBits == 2 ? QStringLiteral("2")
                                            : QString();
    QString text = in.baudText + u' ' + dataBits.value(in.dataBits) + u'-' +
                   parity.value(in.parity) + u'-' + stop;
    if (in.flowCTS)
        text += QStringLiteral(" / CTS");
    if (in.flowDTR)
        text += QStringLiteral(" / DTR");
    if (in.flowXON)
        text += in.xoffActive ? QStringLiteral(" / XOFF") : QStringLiteral(" / XON");
    return text;
}

void portLabel(const StatusInputs &in, StatusTexts &out)
{
    out.portColor = normalColor(in.dark);
    // Only a serial connection is replaced by this notice, and the early return leaves out the
    // description and line settings; TCP and the null device need no serial port.
    if (in.noSerialPorts && in.connectionType == 0) {
        out.portText = QStringLiteral("No Serial Ports found");
        return;
    }
    out.portText = in.portName;
    if (in.portName.isEmpty()) {
        out.portText = QStringLiteral("No port selected");
        out.portColor = redColor(in.dark);
    }
    const bool device =
        !in.portName.startsWith(QLatin1String("TCP")) && in.portName != QLatin1String("NULL");
    // The name tests above keep a catalogue description off TCP and NULL names.
    if (device && in.port && !in.port->description.isEmpty())
        out.portText += QStringLiteral(" (") + in.port->description + u')';
    // After an ioctl error a question mark stands in for the settings, flow control included.
    if (in.connectionType == 0) {
        out.portText +=
            QStringLiteral(" / ") + (in.ioctlError ? QStringLiteral("?") : settingsText(in));
    } else if (in.tcpServer && in.tcpConnected) {
        out.portText += QStringLiteral(" \u2190 ") + in.tcpRemoteAddress;
    }
}

QString portTipFor(const StatusInputs &in)
{
    if (in.connectionType == 1) {
        if (in.tcpEndpoint < 0)
            return QStringLiteral("TCP Connection");
        return QStringLiteral("TCP Connection (%1)")
            .arg(in.tcpEndpoint == 1 ? QStringLiteral("SERVER") : QStringLiteral("CLIENT"));
    }
    // From here on the connection is taken as serial, the one kind whose tip comes from the
    // catalogue entry.
    if (in.connectionType == 2)
        return QStringLiteral("Null device");
    if (!in.port)
        return QStringLiteral("Serial Port information unavailable");
    // What the system does not tell (no driver, a speed of 0) is not shown.
    QStringList lines;
    if (!in.port->inputDriver.isEmpty())
        lines << QStringLiteral("Input Driver Name: ") + in.port->inputDriver;
    if (!in.port->outputDriver.isEmpty())
        lines << QStringLiteral("Output Driver Name: ") + in.port->outputDriver;
    if (in.port->ratedSpeed > 0)
        lines << QStringLiteral("Rated Speed: %1").arg(in.port->ratedSpeed);
    if (in.port->maximumSpeed > 0)
        lines << QStringLiteral("Maximum Speed: %1").arg(in.port->maximumSpeed);
    if (!in.port->deviceName.isEmpty())
        lines << QStringLiteral("Description: ") + in.port->deviceName;
    if (!in.port->manufacturer.isEmpty())
        lines << QStringLiteral("Manufacturer: ") + in.port->manufacturer;
    return lines.join(u'\n');
}

void stateLabel(const StatusInputs &in, StatusTexts &out)
{
    // This branch sets the text and base colour outright; everything after it appends, so it has
    // to come first.
    if (in.portOpen) {
        const bool listening = in.connectionType == 1 && in.tcpListening;
        out.stateText = listening ? QStringLiteral("Listening") : QStringLiteral("Connected");
        out.stateColor = normalColor(in.dark);
        if (in.showTimer)
            out.stateText += u' ' + StatusTexts::elapsed(in.connectedSeconds);
        if (in.showCounts)
            out.stateText +=
                QStringLiteral(", %1 / %2 bytes")
                    .arg(StatusTexts::grouped(in.bytesRX), StatusTexts::grouped(in.bytesTX));
    } else {
        out.stateText = in.lastError.isEmpty()
                            ? QStringLiteral("Disconnected")
                            : QStringLiteral("Disconnected (%1)").arg(in.lastError);
        out.stateColor = redColor(in.dark);
    }
    // Capture is reported whether or not the port is open, so "Disconnected" can be followed by
    // it.
    if (in.captureOpen) {
        out.stateText += QStringLiteral(", ") +
                         (in.captureEnabled ? QStringLiteral("Capturing... ")
                                            : QStringLiteral("Capture paused, ")) +
                         QString::number(in.captureBytes) + QStringLiteral(" Bytes");
        // The tip gets the full path even when the name is not shown; the text takes only what
        // follows the last slash, so "/tmp/log.bin" shows as "log.bin".
        if (!in.captureFile.isEmpty()) {
            out.stateTip = in.captureFile;
            if (in.showCaptureFileName)
                out.stateText += QStringLiteral(" \u2192 ") + in.captureFile.section(u'/', -1);
        }
    }
    if (!in.transferNote.isEmpty()) {
        out.stateText += QStringLiteral(", ") + in.transferNote;
        // A narrow window cuts the note short; its tip holds it whole.
        out.stateTip +=
            (out.stateTip.isEmpty() ? QString() : QStringLiteral("\n")) + in.transferNote;
    }
    // Stays last, since a running macro replaces the colour chosen above.
    if (!in.macroRunning)
        return;
    // A halt counts as a pause only with softwareFlow set. A paused macro keeps the earlier
    // colour: red with the port closed, normal while halted.
    if (!in.portOpen || (in.softwareFlow && (in.haltedCTS || in.haltedXOFF))) {
        out.stateText += QStringLiteral(", Macro paused");
        return;
    }
    out.stateText += QStringLiteral(", Macro: \"%1\"").arg(in.macroLabel);
    out.stateColor = blueColor(in.dark);
}

} // namespace

StatusTexts StatusTexts::compose(const StatusInputs &in)
{
    StatusTexts out;
    portLabel(in, out);
    out.portTip = portTipFor(in);
    stateLabel(in, out);
    out.pauseText = in.pauseDisplay ? QStringLiteral("Display Paused") : QString();
    out.pauseColor = in.pauseDisplay ? redColor(in.dark) : normalColor(in.dark);
    out.txCaption = in.breakIsSet ? QStringLiteral("BRK") : QStringLiteral("TX");
    return out;
}

QString StatusTexts::elapsed(qint64 seconds)
{
    // A negative duration shows as 00:00:00; 3725 seconds give 01:02:05.
    seconds = std::max<qint64>(seconds, 0);
    // Shown as a time of day: whole days drop out.
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600 % 24, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString StatusTexts::grouped(quint64 count)
{
    QString digits = QString::number(count);
    // Working from the right keeps the positions still to come valid: 1234567 gets a comma at 4,
    // then at 1, giving "1,234,567". Stopping at 0 spares "123" a leading comma.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return digits;
}
