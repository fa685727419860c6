/*
 * Turns QtKeychain's asynchronous jobs into blocking calls. Each operation builds one job under
 * the same service name and hands it to runJob, which waits in a nested event loop and maps the
 * job's error to a Status. Other events of the thread, user input excepted, still run during that
 * wait, so callers can be re-entered.
 */
#include "platform/SystemKeyring.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace Platform {

SystemKeyring::SystemKeyring(const QString &service, int timeoutMs)
    : m_service(service)
    , m_timeoutMs(timeoutMs)
{}

Keyring::ReadResult SystemKeyring::readSecret(const QString &key)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    ReadResult result;
    result.status = runJob(job, &result.secret);
    // runJob copies the job's text whatever its error, so a failed read is emptied here.
    if (result.status != Status::Ok)
        result.secret.clear();
    return result;
}

Keyring::Status SystemKeyring::writeSecret(const QString &key, const QString &secret)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(secret);
    return runJob(job);
}

Keyring::Status SystemKeyring::removeSecret(const QString &key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const Status status = runJob(job);
    // An entry that is already absent counts as removed.
    return status == Status::NotFound ? Status::Ok : status;
}

Keyring::Status SystemKeyring::runJob(QKeychain::Job *job, QString *secret) const
{
    // The job deletes itself after finished(); a job that outlives the time-out is left to do so.
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    int outcome = -1;
    QEventLoop loop;
    // Connected with the loop as context: a late job cannot reach this frame after a time-out.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *j) {
        outcome = j->error();
        if (auto *reader = qobject_cast<QKeychain::ReadPasswordJob *>(j); reader && secret)
            *secret = reader->textData();
        loop.quit();
    });
    // A negative wait limit sets no bound: -1 with 10000 gives 10000, while 2000 gives 2000.
    const int timeoutMs = waitLimit() >= 0 ? qMin(waitLimit(), m_timeoutMs) : m_timeoutMs;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // If the job finished inside start(), its quit() came before the loop ran and had no effect;
    // entering the loop would then wait for the timer.
    if (outcome < 0)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    switch (outcome) {
    case QKeychain::NoError:
        return Status::Ok;
    case QKeychain::EntryNotFound:
        return Status::NotFound;
    default:
        return Status::Unavailable;
    }
}

} // namespace Platform
