/*
 * Names an open temporary file in an environment variable while the object lives, and parses that
 * file as one JSON object per line.
 */
#include "DialogLog.h"

#include <QJsonDocument>

DialogLog::DialogLog()
{
    // The file has a name only once it is open, so this must come before qputenv().
    m_file.open();
    qputenv("BRENVALE_TEST_DIALOGS", m_file.fileName().toUtf8());
}

DialogLog::~DialogLog()
{
    qunsetenv("BRENVALE_TEST_DIALOGS");
}

QList<QJsonObject> DialogLog::entries() const
{
    QList<QJsonObject> result;
    QFile file(m_file.fileName());
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // A line that is not a JSON object still adds an entry, an empty one.
        if (!line.trimmed().isEmpty())
            result.append(QJsonDocument::fromJson(line).object());
    }
    return result;
}

void DialogLog::clear()
{
    m_file.resize(0);
}
