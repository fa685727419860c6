/*
 * Starts an X server, learns its display number through a pipe and drives it with xdotool child
 * processes. The display name doubles as the success flag: it stays empty when the server gave no
 * number. The search and key methods all go through xdotool(), where empty text means failure.
 */
#include "XvfbDisplay.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

XvfbDisplay::XvfbDisplay()
{
    // Xvfb picks a free display number and writes it to the inherited descriptor. Without
    // -noreset the server resets when its last client leaves, and a program started right after
    // another quit can find no display.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return;
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Runs in the child before exec and clears close-on-exec, so the descriptor named by
    // -displayfd stays open in Xvfb.
    m_server.setChildProcessModifier([write = pipeFds[1]] { ::fcntl(write, F_SETFD, 0); });
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QString::number(pipeFds[1]),
                    QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                    QStringLiteral("-noreset")});
    ::close(pipeFds[1]);
    QByteArray number;
    if (m_server.waitForStarted(10000)) {
        char c = 0;
        // The parent's write end is closed by now, so a server that dies ends this read instead of
        // leaving it blocked. The characters 9, 7 and newline give ":97".
        while (::read(pipeFds[0], &c, 1) == 1 && c != '\n')
            number.append(c);
    }
    ::close(pipeFds[0]);
    if (!number.isEmpty())
        m_name = QStringLiteral(":") + QString::fromLatin1(number);
}

XvfbDisplay::~XvfbDisplay()
{
    m_server.terminate();
    // Asks first and kills only after five seconds without an exit.
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

QString XvfbDisplay::xdotool(const QStringList &arguments, int timeoutMs) const
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_name);
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(timeoutMs) || tool.exitCode() != 0) {
        // Also reached when xdotool could not start or ended with an error; the kill then has
        // nothing to do.
        tool.kill();
        tool.waitForFinished(1000);
        return QString();
    }
    const QString out = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    // Commands such as key print nothing on success, so "ok" keeps that apart from the empty text
    // of a failure.
    return out.isEmpty() ? QStringLiteral("ok") : out;
}

QString XvfbDisplay::waitForWindow(const QString &titlePattern, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    // The search comes before the deadline check, so a time-out of 0 still looks once, which
    // hasWindow() relies on.
    do {
        const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                       QStringLiteral("--name"), titlePattern});
        // xdotool prints one id per line; only the first match is used.
        if (!found.isEmpty())
            return found.split(QLatin1Char('\n')).first();
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return QString();
}

bool XvfbDisplay::hasWindow(const QString &titlePattern) const
{
    return !waitForWindow(titlePattern, 0).isEmpty();
}

bool XvfbDisplay::keys(const QString &window, const QStringList &keys) const
{
    // The key command below names no window, so the keys go to whichever has the focus; this must
    // come first.
    if (xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}).isEmpty())
        return false;
    return !xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"),
                                QStringLiteral("80")} +
                    keys)
                .isEmpty();
}
