#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

// What a terminal window shows of a transfer's status snapshot: the progress window's texts and
// bar, and the report at the end. Plain functions of the snapshot's values.
namespace TransferStatusText {

struct Progress
{
    QString description;
    QString packets;
    QString protocol;
    QString errors;
    qint64 value = 0;
    qint64 maximum = 0; // below 1: an indeterminate bar
};

struct Result
{
    QString text;  // empty: nothing to report
    int flags = 0; // message-box flags: 16 after a failure, 48 after a cancel, else 0
};

// The window's transmit and receive lamps as a batch of reports leaves them: 0 lit, 1 unlit, -1
// for a lamp the batch did not touch.
struct Lamps
{
    qint64 tx = -1;
    qint64 rx = -1;
};

QString errorText(const QVariantMap &snapshot);
// The files of a batch that went whole before it ended badly ("KeptFiles"): "Sent whole before the
// end: a, b." or "Received whole and kept: a, b."; empty when none did. A report ends with it; a
// user's cancel, which gets none, says it in the status bar.
QString keptFilesText(const QVariantMap &snapshot);
QString protocolText(const QVariantMap &snapshot);
// The texts and bar of a running transfer ("Status" -2).
Progress progress(const QVariantMap &snapshot);
// The report of an ended transfer: "Status" -1, 0 or above 0; nothing for the others. A send
// that failed only in that its end went unanswered ("EndUnconfirmed") says what is known first;
// a batch that ended so names the files that went whole ("KeptFiles").
Result result(const QVariantMap &snapshot);
// "Brenvale_XMODEM_2024-03-05 14-07-09.txt"
QString logFileName(int mode, const QDateTime &now);

} // namespace TransferStatusText
