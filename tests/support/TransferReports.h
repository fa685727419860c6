#pragma once

#include <QList>
#include <QObject>
#include <QVariantMap>

class multiModem;

// What a window hears of a transfer while it runs: the newest snapshot of its reports, kept as
// they come. A test follows a running transfer through them (or its atomic Status), as the window
// does, never through the fields that the transfer's thread writes meanwhile.
class TransferReports
{
public:
    explicit TransferReports(multiModem &transfer);
    TransferReports(const TransferReports &) = delete;
    TransferReports &operator=(const TransferReports &) = delete;

    // The blocks moved so far (TotalPackets), as the newest report says; 0 before the first.
    int blocks() const;
    const QVariantMap &last() const { return m_last; }

    // The blocks that the newest snapshot in a batch of reports counts; -1 when the batch holds
    // none (only byte counts).
    static int blocksIn(const QList<QVariantMap> &batch);

private:
    QObject m_receiver; // the connection goes with it
    QVariantMap m_last;
};
