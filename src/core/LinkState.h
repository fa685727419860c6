#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The connection as it runs: open or not, the port chosen for this run, when it came and went,
// and the last error it reported. Reset by the connect and disconnect steps, read by the tick.
struct LinkState
{
    bool PortOpen = false;
    bool IsReconnect = false;
    bool LostPort = false;
    int PortCount = 0;
    QString CustomPortName;
    int CustomBaudrate = -1;
    QList<int> BaudRates;
    QDateTime ConnectionTime;
    QDateTime DisconnectionTime;
    QDateTime TerminalRunTime;
    // When the window opened: elapsed chart times count from it until the first connection.
    QDateTime ChartOpenTime;
    int LastSerialConnectionError = 0;
    QString LastConnectionErrorMessage;
    bool ioctlErrorOccured = false;
    bool SerialErrorOccured = false;
    double GotRXerrStamp = 0;
    int ErrLEDduration = 1000;
};
