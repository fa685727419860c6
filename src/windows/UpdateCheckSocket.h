#pragma once

#include "windows/AboutModule.h"

#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// One update check: a GET of the version file on the maker's web site, directly or through an
// HTTP proxy, and the dialog that reports the outcome when the answer is usable.
class UpdateCheckSocket : public QObject
{
    Q_OBJECT

public:
    struct ProxySettings
    {
        bool use = false;
        QString address;
        int port = 0;
        bool authenticate = false;
        QString username;
        QString password;
    };

    enum class Outcome { None, NewVersion, UpToDate, RunningNewer };

    explicit UpdateCheckSocket(QObject *parent = nullptr);

    void setProxy(const ProxySettings &proxy);
    // Sends the request and returns at once.
    void CheckUpdate(bool reportNewOnly, bool developmentChannel);

    // What a response means: nothing shown unless the status is 200 and the body a version.
    static Outcome outcomeFor(int status, const QString &content, bool reportNewOnly,
                              AboutModule::VersionArray *online);
    // Shows the outcome's dialog; "Visit Website" opens the page for the online version.
    static void ShowOutcome(Outcome outcome, const AboutModule::VersionArray &online);

    void Event_PageReceived(int status, const QString &content);
    // A newer check took over: this one reports nothing more and goes away.
    void abandon();

    bool mReportNewOnly = false;

signals:
    // The response was handled (shown or found unusable); for callers that wait on a check.
    void finished();

private:
    void replyFinished(QNetworkReply *reply);

    QNetworkAccessManager *mManager = nullptr;
    ProxySettings mProxy;
    int mAuthenticationTries = 0;
    bool mAbandoned = false;
};
