#pragma once

#include "transfer/ModemCoroutine.h"
#include "transfer/ModemReceiver.h"
#include "transfer/ModemSender.h"

class ModemLink;
class QFile;
struct ModemState;

// The run of one transfer: checks the request, opens and closes each file, runs the sender or
// the receiver once per file, keeps a YMODEM batch going and names the files a batch brings in.
// It leaves the outcome in the state's Status and posts a snapshot first and last.
class ModemRun
{
public:
    ModemRun(ModemState &state, ModemLink &link);

    ModemCoroutine<void> Run();

private:
    void fail(const QString &line);
    // The log lines of a file that cannot be read, and of a folder that cannot be written.
    static QString cannotOpen(const QFile &file);
    static QString cannotWrite(const QString &folder, const QString &why);
    ModemCoroutine<void> dispatch();
    ModemCoroutine<void> sendOne();
    ModemCoroutine<void> sendBatch();
    ModemCoroutine<void> receiveOne();
    ModemCoroutine<void> receiveBatch();
    // One file of a batch; false when the batch ends with it.
    ModemCoroutine<bool> receiveBatchFile(const QString &folder, int *received);
    void describeFile(const QString &path);
    void finishReceivedFile();

    ModemState &s;
    ModemLink &m_link;
    ModemSender m_sender;
    ModemReceiver m_receiver;
};
