#pragma once

#include <QJsonObject>
#include <QList>
#include <QTemporaryFile>

// Routes every dialog to a temporary BRENVALE_TEST_DIALOGS file and reads the logged lines back.
class DialogLog
{
public:
    DialogLog();
    ~DialogLog();
    QList<QJsonObject> entries() const;
    void clear();
    QString path() const { return m_file.fileName(); }

private:
    QTemporaryFile m_file;
};
