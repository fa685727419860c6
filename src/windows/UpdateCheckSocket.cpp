/*
 * Fetches the version file, compares the version in it with the running one and reports the result
 * in a dialog. setProxy has to come before CheckUpdate, which sends the request. The manager's
 * finished signal leads to replyFinished, which hands status and body to Event_PageReceived; there
 * outcomeFor judges them and ShowOutcome reports. The check's own finished signal also follows a
 * failed request, but a reply that arrives after abandon is dropped without it.
 */
#include "windows/UpdateCheckSocket.h"

#include "common/MyMessageDialog.h"
#include "diagnostics/debug.h"

#include <QAuthenticator>
#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

// The version file is a few bytes; anything much larger is not one.
constexpr qint64 largestBody = 64 * 1024;
// Qt counts this from the last data transferred, so it ends a stalled request, not a slow one that
// still makes progress. The reply then finishes with an error.
constexpr int requestTimeoutMs = 30000;

struct OutcomeTexts
{
    QString message;
    QString explanation;
};

// For the outcomes with an online version in their text, online must hold a parsed version;
// outcomeFor sees to that.
OutcomeTexts textsFor(UpdateCheckSocket::Outcome outcome, const AboutModule::VersionArray &online)
{
    const QString own = AboutModule::VersionString(AboutModule::CurrentVersion(), false);
    const QString onlineText = AboutModule::VersionString(online, false);
    switch (outcome) {
    case UpdateCheckSocket::Outcome::NewVersion:
        return {QStringLiteral("A new version is available online."),
                QStringLiteral("Your version: ") + own + QStringLiteral("\nNew version: ") +
                    onlineText};
    case UpdateCheckSocket::Outcome::UpToDate:
        return {QStringLiteral("Your version is up to date."), QStringLiteral("Version: ") + own};
    case UpdateCheckSocket::Outcome::RunningNewer:
        return {QStringLiteral("Your version is newer than the online version."),
                QStringLiteral("Your version: ") + own + QStringLiteral("\nOnline version: ") +
                    onlineText};
    case UpdateCheckSocket::Outcome::None:
        break;
    }
    return {};
}

} // namespace

UpdateCheckSocket::UpdateCheckSocket(QObject *parent)
    : QObject(parent)
    , mManager(new QNetworkAccessManager(this))
{
    connect(mManager, &QNetworkAccessManager::finished, this, &UpdateCheckSocket::replyFinished);
    // Credentials go to the proxy only, when it asks for them, and only once per check.
    connect(mManager, &QNetworkAccessManager::proxyAuthenticationRequired, this,
            [this](const QNetworkProxy &, QAuthenticator *authenticator) {
                // A second request means that the proxy refused the credentials. Leaving the
                // authenticator untouched lets the request fail instead of asking again. The count
                // is not reset, so it holds for the life of the object.
                if (!mProxy.authenticate || ++mAuthenticationTries > 1)
                    return;
                // Basic credentials travel as UTF-8; Qt writes each character as one byte, so
                // the UTF-8 bytes are handed over one per character.
                authenticator->setUser(QString::fromLatin1(mProxy.username.toUtf8()));
                // A password of "é" is thus handed over as two characters, U+00C3 and U+00A9,
                // which go out as its two UTF-8 bytes.
                authenticator->setPassword(QString::fromLatin1(mProxy.password.toUtf8()));
            });
}

void UpdateCheckSocket::setProxy(const ProxySettings &proxy)
{
    mProxy = proxy;
    if (!proxy.use) {
        // NoProxy is set explicitly because a manager without a proxy of its own would follow the
        // application's proxy.
        mManager->setProxy(QNetworkProxy::NoProxy);
        return;
    }
    // The bound comes before the cast, which would wrap: 65536 becomes 65535 here, not 0.
    mManager->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxy.address,
                                     quint16(qBound(0, proxy.port, 65535))));
}

void UpdateCheckSocket::CheckUpdate(bool reportNewOnly, bool developmentChannel)
{
    mReportNewOnly = reportNewOnly;
    const QUrl address(AboutModule::VersionFileAddress(developmentChannel));
    // Qt's manager also opens other schemes, such as local files; only web addresses are let
    // through. finished is emitted before this method returns, so a caller that waits for it must
    // connect beforehand.
    if (!address.isValid() ||
        (address.scheme() != QLatin1String("https") && address.scheme() != QLatin1String("http"))) {
        emit finished();
        return;
    }
    QNetworkRequest request(address);
    request.setTransferTimeout(requestTimeoutMs);
    QNetworkReply *reply = mManager->get(request);
    // Aborting makes the reply finish with an error, so an oversized body ends in replyFinished
    // like any other failure. A body of exactly 65536 bytes still passes.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > largestBody)
            reply->abort();
    });
}

void UpdateCheckSocket::abandon()
{
    // The deletion waits for the event loop, as this may be called from within one of the object's
    // own handlers; the flag covers a reply that finishes in between.
    mAbandoned = true;
    deleteLater();
}

void UpdateCheckSocket::replyFinished(QNetworkReply *reply)
{
    // The manager leaves finished replies to the receiver. This stands before the test for an
    // abandoned check so that a dropped reply is freed too, and is deferred because the reply's
    // signal is still being handled.
    reply->deleteLater();
    if (mAbandoned)
        return;
    if (reply->error() != QNetworkReply::NoError) {
        emit finished();
        return;
    }
    // Without a status attribute toInt gives 0, which outcomeFor treats as unusable. Latin-1 maps
    // each byte to one character, so decoding cannot fail on odd content.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    Event_PageReceived(status, QString::fromLatin1(reply->read(largestBody)));
}

UpdateCheckSocket::Outcome UpdateCheckSocket::outcomeFor(int status, const QString &content,
                                                         bool reportNewOnly,
                                                         AboutModule::VersionArray *online)
{
    if (status != 200)
        return Outcome::None;
    const std::optional<AboutModule::VersionArray> parsed = AboutModule::ParseVersionText(content);
    if (!parsed)
        return Outcome::None;
    // Filled as soon as the text parses, even if the outcome is None in the end; left alone when
    // the response is unusable.
    if (online)
        *online = *parsed;
    // The running version is the left operand: -1 means that the online one is newer. For equal
    // versions the order is 0, which gives UpToDate, or None with reportNewOnly.
    const int order = AboutModule::CompareVersions(AboutModule::CurrentVersion(), *parsed);
    if (order < 0)
        return Outcome::NewVersion;
    if (reportNewOnly)
        return Outcome::None;
    return order == 0 ? Outcome::UpToDate : Outcome::RunningNewer;
}

void UpdateCheckSocket::ShowOutcome(Outcome outcome, const AboutModule::VersionArray &online)
{
    if (outcome == Outcome::None)
        return;
    const OutcomeTexts texts = textsFor(outcome, online);
    MyMessageDialog dialog;
    dialog.Title = QStringLiteral("Brenvale");
    dialog.Icon = Platform::DialogIcon::Note;
    dialog.Message = texts.message;
    dialog.Explanation = texts.explanation;
    dialog.CancelButton.Visible = false;
    dialog.AlternateActionButton.Caption = QStringLiteral("Visit Website");
    dialog.AlternateActionButton.Visible = outcome == Outcome::NewVersion;
    if (dialog.ShowModal() == MyMessageDialog::Pressed::Alternate)
        QDesktopServices::openUrl(QUrl(AboutModule::WebsitePageFor(online)));
}

void UpdateCheckSocket::Event_PageReceived(int status, const QString &content)
{
    // The body can be up to 64 KiB, so only its first 80 characters go into the trace.
    debug::trace(
        QStringLiteral("Update check: status %1, \"%2\"").arg(status).arg(content.left(80)));
    AboutModule::VersionArray online;
    const Outcome outcome = outcomeFor(status, content, mReportNewOnly, &online);
    ShowOutcome(outcome, online);
    // ShowOutcome returns only after its dialog is answered, so whoever waits for finished waits
    // for the user as well.
    emit finished();
}
