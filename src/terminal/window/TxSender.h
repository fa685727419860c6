#pragma once

#include "transmit/TxHistory.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>

struct AutoMacroRequest;
class TransmitThread;
class TxPacer;
struct TxSendSettings;
class TxWakeTimer;
struct TerminalSettings;
class WinSendProgress;
class winTerm;
namespace Platform {
class CooperativeThread;
}

// A window's send path: the queue (TxBuffer in the core's transmit state), the start of the data
// thread and the thread's body with its pacing, flow and echo waits. It keeps the core's transmit,
// flow and byte-count state, the send lamp and the send progress window up to date; what it needs
// of other parts (echo, capture, forwarding, automatic macros, errors) comes in through the hooks.
class TxSender : public QObject
{
    Q_OBJECT

public:
    TxSender(winTerm &window, TransmitThread &thread);

    // The terminal's own settings, read afresh for every character or packet.
    TxSendSettings &settings;
    bool SuppressProgress = false;
    TxHistory history; // the line-entry field's history; the transmit part mirrors it

    // Services of other parts; each may be left empty.
    std::function<void(const QByteArray &)> localEcho;
    std::function<void(const QByteArray &, const QString &, bool)> capture;
    std::function<void(const QByteArray &)> forward;
    // Runs data wrapped in the automatic macros on the macro thread.
    std::function<void(const AutoMacroRequest &request)> runAutoMacro;
    std::function<double()> symbolTime;
    std::function<void()> processError;
    std::function<void(const QString &fileName)> sendDone;

    void Send(const QByteArray &data, bool allowLocalEcho, bool startNow, bool suppressProgress,
              bool skipAutoMacros);
    void StartTXthread();
    void KillTXthread();
    // The bytes that wait to be sent: the queue, the run under way, the connection's own queue.
    qint64 queuedBytes() const;

    QString CurrentSendFile;

signals:
    // The progress window that a start opened, for the owner to place.
    void progressOpened(WinSendProgress *window);

private:
    QCoro::Task<> run(Platform::CooperativeThread &thread);
    QCoro::Task<> runPerCharacter(Platform::CooperativeThread &thread, WinSendProgress *prog);
    QCoro::Task<> runPerPacket(Platform::CooperativeThread &thread, WinSendProgress *prog);
    QCoro::Task<bool> Xmit(Platform::CooperativeThread &thread, QByteArray chunk, bool echo);
    QCoro::Task<> flowWait(Platform::CooperativeThread &thread);
    QCoro::Task<> delayWait(Platform::CooperativeThread &thread, qint64 deadline);
    QCoro::Task<> nap(Platform::CooperativeThread &thread, qint64 wake);
    QCoro::Task<bool> streamPackets(Platform::CooperativeThread &thread, TxPacer &pacer,
                                    qsizetype &next, WinSendProgress *prog);
    QCoro::Task<> waitForRoom(Platform::CooperativeThread &thread);
    void noteHandedOver(const QByteArray &data, const TxPacer &pacer, qsizetype first, qsizetype n);
    QCoro::Task<> deviceWait(Platform::CooperativeThread &thread, qint64 target);
    QCoro::Task<bool> finalDrain(Platform::CooperativeThread &thread);
    QCoro::Task<> echoWait(Platform::CooperativeThread &thread, const QByteArray &chunk,
                           qsizetype unreadBefore);
    QCoro::Task<bool> drainWait(Platform::CooperativeThread &thread, qsizetype bytes);
    void endRun(WinSendProgress *prog);
    bool flowHalted() const;
    bool portUsable() const;
    void poll();
    double lineSymbolTime() const;
    void openProgress();

    winTerm &mWindow;
    TerminalSettings &mTerminal;
    TransmitThread &mThread;
    TxWakeTimer *mWake = nullptr;
};
