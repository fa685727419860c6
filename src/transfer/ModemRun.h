#pragma once

#include "transfer/ModemCoroutine.h"
#include "transfer/ModemReceiver.h"
#include "transfer/ModemSender.h"

class QFile;

// The run of one transfer: checks the request, opens, closes and (in a received batch) names each
// file and runs the sender or receiver on it. The outcome is in Status; snapshots first and last.
class ModemRun
{
public:
    ModemRun(ModemState &state, ModemLink &link);

    ModemCoroutine<void> Run();

private:
    // A failure that the line says why; tellPeer: the peer is owed the cancel sequence.
    void fail(const QString &line, bool tellPeer = true);
    // The log line of a folder that cannot be written.
    static QString cannotWrite(const QString &folder, const QString &why);
    ModemCoroutine<void> dispatch();
    // After the result: the peer told when it is owed that, a receive's leftovers dropped.
    ModemCoroutine<void> afterTheEnd();
    // Describes path in the state and opens it; why it cannot be sent (a log line), or nothing.
    QString openToSend(const QString &path, QFile &file);
    ModemCoroutine<void> sendOne();
    ModemCoroutine<void> sendBatch();
    ModemCoroutine<void> receiveOne();
    ModemCoroutine<void> receiveBatch();
    // One file of a batch; false when the batch ends with it.
    ModemCoroutine<bool> receiveBatchFile(const QString &folder, int *received);
    // Names a received file as announced; false (a failure) when it is gone.
    bool finishReceivedFile();

    ModemState &s;
    ModemLink &m_link;
    ModemSender m_sender;
    ModemReceiver m_receiver;
    qint64 m_result = ModemState::Failed; // the run's result, decided at its end
};
