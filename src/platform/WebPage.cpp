/*
 * Hands an address to xdg-open in a separate process, or to Qt when that program is not found. The
 * process object has no owner, so whichever handler sees its end, finished or failed to start,
 * reports a failure and deletes it.
 */
#include "platform/WebPage.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace Platform {

void openWebPage(const QUrl &address, std::function<void()> failed)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        if (!QDesktopServices::openUrl(address))
            QTimer::singleShot(0, std::move(failed));
        return;
    }
    // No parent: a browser that xdg-open waits for outlives the program rather than being killed.
    auto *process = new QProcess;
    process->setProgram(opener);
    process->setArguments({address.toString(QUrl::FullyEncoded)});
    // Nothing here reads the output, which QProcess would otherwise collect in memory.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || code != 0)
                             failed();
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, failed](QProcess::ProcessError error) {
                         // A crash also emits finished(), which reports and deletes there; acting
                         // on it here too would call failed twice. Only a failed start comes
                         // without finished().
                         if (error != QProcess::FailedToStart)
                             return;
                         failed();
                         process->deleteLater();
                     });
    process->start();
}

} // namespace Platform
