#pragma once

#include "platform/Keyring.h"

namespace QKeychain {
class Job;
}

namespace Platform {

// The desktop keyring through QtKeychain (Secret Service or KWallet). Each call waits for its
// job in a local event loop, at most timeoutMs (or the wait limit, when that is shorter). Never
// falls back to a plain file.
class SystemKeyring : public Keyring
{
public:
    explicit SystemKeyring(const QString &service = QStringLiteral("Brenvale"),
                           int timeoutMs = 10000);

    ReadResult readSecret(const QString &key) override;
    Status writeSecret(const QString &key, const QString &secret) override;
    Status removeSecret(const QString &key) override;

private:
    Status runJob(QKeychain::Job *job, QString *secret = nullptr) const;

    QString m_service;
    int m_timeoutMs;
};

} // namespace Platform
