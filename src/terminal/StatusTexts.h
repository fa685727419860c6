#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

// Everything the status bar's labels show, read from the window on every tick.
struct StatusInputs
{
    struct Port
    {
        QString name;
        QString description;
        QString inputDriver;
        QString outputDriver;
        qint64 ratedSpeed = 0;
        qint64 maximumSpeed = 0;
        QString deviceName;
        QString manufacturer;

        bool operator==(const Port &) const = default;
    };

    bool dark = false;
    bool noSerialPorts = false;
    std::optional<Port> port; // the catalogue's entry for PortName, if any
    QString portName;
    int connectionType = 0; // 0 serial, 1 TCP, 2 null device
    bool tcpServer = false;
    bool tcpListening = false;
    bool tcpConnected = false;
    QString tcpRemoteAddress;
    int tcpEndpoint = -1; // -1 unparsable, 0 client, 1 server
    bool portOpen = false;
    qint64 connectedSeconds = 0;
    QString lastError;
    bool ioctlError = false;
    QString baudText;
    int dataBits = 3;
    int parity = 0;
    int stopBits = 0;
    bool flowCTS = false;
    bool flowDTR = false;
    bool flowXON = false;
    bool xoffActive = false;
    bool softwareFlow = true;
    bool haltedCTS = false;
    bool haltedXOFF = false;
    bool showTimer = true;
    bool showCounts = true;
    bool showCaptureFileName = false;
    quint64 bytesRX = 0;
    quint64 bytesTX = 0;
    bool captureOpen = false;
    bool captureEnabled = false;
    QString captureFile; // full path; empty for none
    quint64 captureBytes = 0;
    bool pauseDisplay = false;
    bool macroRunning = false;
    QString macroLabel;
    bool breakIsSet = false;
    QString transferNote; // what the last transfer left to say (the files a cancel kept)

    // Equal inputs compose equal texts: the window composes only when something differs.
    bool operator==(const StatusInputs &) const = default;
};

struct StatusTexts
{
    QString portText;
    QColor portColor;
    QString portTip;
    QString stateText;
    QColor stateColor;
    QString stateTip;
    QString pauseText;
    QColor pauseColor;
    QString txCaption;

    static StatusTexts compose(const StatusInputs &in);
    // "hh:mm:ss"; the hours go on past 23.
    static QString elapsed(qint64 seconds);
    // Digits grouped by thousands with ",".
    static QString grouped(quint64 count);
};
