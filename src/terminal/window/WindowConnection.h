#pragma once

#include "terminal/IdleTick.h"

#include <QObject>
#include <QString>

#include <array>

class DataConnection;
class QTimer;
class winTerm;

// The window's side of its connection: connecting and disconnecting, the modem lines and break,
// errors and the error log, the device watch, and the tick that brings the window up to date.
class WindowConnection : public QObject
{
    Q_OBJECT

public:
    explicit WindowConnection(winTerm &window);

    // --- Connecting ---
    bool SetupSerialPort();
    void DoConnect();
    void Connected();
    void Disconnected(bool reconnect);
    void DoDisconnect();
    void EnableConnectButton();
    void DisableConnectButton();
    // The pending automatic reconnect (TCP retry or a returned serial port); one per window.
    QTimer *ReconnectTimer() const { return mReconnectTimer; }
    void GetBaudRates();
    // What a loaded settings file asks for: whether to connect, and the port made ready for it.
    bool AutoConnect();
    bool preparePort();
    bool askForMissingPort();

    // --- Lines, break and port options ---
    void CheckLineStates(bool force);
    // Microseconds per character on the current connection (0 for the null device).
    double SymbolTime() const;
    void DoSetBreak();
    void DoClearBreak();
    void DoToggleBreak();
    void SendBreak(double seconds);
    void SetRTS(bool state);
    void SetDTR(bool state);
    bool GetRTS() const;
    bool GetDTR() const;
    bool GetCTS() const;
    bool GetDSR() const;
    bool GetDCD() const;
    bool GetRI() const;
    void DoFlush();
    void DoReset();
    void SetPortOptions();

    // --- Errors and the device watch ---
    void ProcessError();
    void LogError(const QString &title, const QString &message, const QString &detail);
    void DeviceMonitorAction(bool flag);

    // --- The tick ---
    void ConnectionTimerAction();
    // Work for the tick has come: a resting tick goes back to its period.
    void wakeTick();
    bool tickResting() const { return mIdleTick.resting(); }
    IdleTick &idleTick() { return mIdleTick; }
    // Made once the form's views exist: the user's scrolling wakes the tick.
    void connectTickWakers();

    // --- The form's handlers of the timers and the connection ---
    void ConnectionTimer_Action(QTimer *timer);
    void DeviceMonitor_Action(QTimer *timer);
    void tPort_DataReceived(DataConnection *connection);
    void tPort_Error(DataConnection *connection, int errorNumber);
    void tPort_LineStateChanged(DataConnection *connection, int changedLines);
    void tPort_Connected(DataConnection *connection);

private:
    void scheduleReconnect(int delayMs);
    // What the connection has read goes through the receive path before an error or a close is
    // handled; before a close the port first reads what its driver still holds.
    void takeReceivedData(bool closing);
    void reportConnectFailure(const QString &message, const QString &explanation);
    // The idle rest of the two timers (WindowConnectionIdle.cpp).
    bool tickIsQuiet();
    void settleTick();
    void settleDeviceMonitor();

    winTerm &w;
    QTimer *mReconnectTimer = nullptr;
    IdleTick mIdleTick{[this] { wakeTick(); }};
    std::array<qint64, 8> mTickSignature{};
    QString winTitle; // the title as the last tick saw it
};
