#pragma once

#include <QString>
#include <QStringList>

// The operating system's name and version, and the feedback mail of the error window.
namespace SystemModule {

// "Linux", the distribution's name and version, and the kernel version, on one line.
QString SystemVersion();
// The hardware address of the machine's first network interface that has one; empty without.
QString FirstHardwareAddress();

// Where problem reports are mailed.
inline const QString FeedbackAddress = QStringLiteral("support@brenvale.org");
// Links longer than this are cut: mail programs and desktops refuse longer ones.
constexpr int longestMailLink = 8000;

// The "mailto:" link of a report: the subject, then a body of the contact lines, the report
// lines and the call-stack lines, each group joined by line ends and two line ends between the
// groups. A link that would be too long loses the end of its body, which then ends with a note
// naming reportFile, where the whole report is.
QString MailLink(const QString &subject, const QStringList &contact, const QStringList &report,
                 const QStringList &callStack, const QString &reportFile);
// Opens the mail link in the user's mail program and returns at once.
void SendFeedback(const QString &subject, const QStringList &contact, const QStringList &report,
                  const QStringList &callStack, const QString &reportFile);

} // namespace SystemModule
