#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

// Catches the addresses the program hands to the desktop (browser, file manager, mail program)
// for one scheme, for the catcher's lifetime; nothing is opened.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    explicit UrlCatcher(const QString &scheme);
    ~UrlCatcher() override;

    QList<QUrl> opened;

public slots:
    void open(const QUrl &url);

private:
    QString m_scheme;
};
