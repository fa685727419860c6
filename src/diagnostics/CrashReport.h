#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The text of one crash report: the facts about the program and the system, one block per open
// terminal window and the readable call stack. Built from values; writes nothing itself.
class CrashReport
{
public:
    struct Terminal
    {
        QString title;
        bool portOpen = false;
        bool hasConnection = true;
        QString settings; // key = value lines
    };

    QDateTime date;
    QString exceptionType;
    QString os;
    QString appVersion;
    QDateTime buildDate;
    QString systemId; // empty: no "System ID: " line
    QList<Terminal> terminals;
    QStringList stack; // readable lines, innermost call first

    // Everything before the call stack.
    QStringList summaryLines() const;
    // "Call Stack:" and the stack.
    QStringList stackLines() const;
    // One report as it is appended to the file: every line ends with a line end, and two empty
    // lines follow it.
    QByteArray fileText() const;

    // Settings lines whose key names a password keep their key but not their value.
    static QString withoutPasswords(const QString &settings);
    // A one-way identifier of the machine made from a hardware address.
    static QString systemIdFor(const QString &hardwareAddress);
    static QString sqlDate(const QDateTime &when);
};
