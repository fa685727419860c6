/*
 * Writes a shell script named xdg-open into a temporary folder and puts that folder ahead of the
 * old PATH. Each run appends a line with its process number and first argument to a log, which
 * field() takes apart again.
 */
#include "FakeOpener.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <signal.h>

FakeOpener::FakeOpener(int status)
    : m_oldPath(qgetenv("PATH"))
{
    QFile script(m_dir.filePath(QStringLiteral("xdg-open")));
    script.open(QIODevice::WriteOnly);
    // arg() fills only the numbered places, so the %s pair reaches printf untouched.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s %s\\n' $$ \"$1\" >> '%1'\nexit %2\n")
                     .arg(log(), QString::number(status))
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", m_dir.path().toUtf8() + ':' + m_oldPath);
}

FakeOpener::~FakeOpener()
{
    qputenv("PATH", m_oldPath);
}

bool FakeOpener::allEnded() const
{
    const QStringList ids = processes();
    // Signal 0 only asks whether the process exists. One that has ended but is not yet reaped
    // still does, hence ESRCH. With no processes logged the answer is true, so wait for an opener
    // first.
    return std::all_of(ids.begin(), ids.end(), [](const QString &id) {
        return ::kill(pid_t(id.toInt()), 0) != 0 && errno == ESRCH;
    });
}

QString FakeOpener::log() const
{
    return m_dir.filePath(QStringLiteral("opened.txt"));
}

QStringList FakeOpener::field(int index) const
{
    QFile file(log());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList values;
    const QString text = QString::fromUtf8(file.readAll());
    // From the line "4711 abc", index 0 takes 4711 and index 1 takes abc.
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        values << line.section(QLatin1Char(' '), index, index);
    return values;
}
