/*
 * Keeps the newest snapshot among a transfer's reports and reads block counts from it.
 */
#include "TransferReports.h"

#include "transfer/multiModem.h"

namespace {

// A snapshot carries the whole state; the other reports carry a byte count each.
bool isSnapshot(const QVariantMap &report)
{
    return report.contains(QStringLiteral("Status"));
}

} // namespace

TransferReports::TransferReports(multiModem &transfer)
{
    // With m_receiver as context the lambda runs in that object's thread, and it cannot be called
    // once this object is gone.
    QObject::connect(&transfer, &multiModem::userInterfaceUpdate, &m_receiver,
                     [this](const QList<QVariantMap> &batch) {
                         for (const QVariantMap &report : batch)
                             if (isSnapshot(report))
                                 m_last = report;
                     });
}

int TransferReports::blocks() const
{
    return m_last.value(QStringLiteral("TotalPackets")).toInt();
}

int TransferReports::blocksIn(const QList<QVariantMap> &batch)
{
    // Searches from the end: for snapshots of 3 and 5 blocks followed by a byte count, the result
    // is 5.
    for (auto report = batch.crbegin(); report != batch.crend(); ++report)
        if (isSnapshot(*report))
            return report->value(QStringLiteral("TotalPackets")).toInt();
    return -1;
}
