#pragma once

#include <QString>

namespace Platform {

// Secrets the program must not keep in its files (the proxy password) live in the desktop
// keyring. When no keyring is reachable the caller keeps the secret in memory only.
class Keyring
{
public:
    enum class Status {
        Ok,
        NotFound,    // the keyring works but holds no such entry
        Unavailable, // no keyring service, or access refused: keep the secret in memory
    };

    struct ReadResult
    {
        Status status = Status::Unavailable;
        QString secret;
    };

    virtual ~Keyring();

    virtual ReadResult readSecret(const QString &key) = 0;
    virtual Status writeSecret(const QString &key, const QString &secret) = 0;
    // Removing an entry that does not exist is Ok.
    virtual Status removeSecret(const QString &key) = 0;

    // The keyring the program uses: the system's unless another one was installed.
    static Keyring &instance();
    // Tests put a fake in place; nullptr brings the system keyring back. Not owned.
    static void install(Keyring *keyring);

    // From now on no call waits longer than this for the keyring (a quitting program must not
    // hang on one that does not answer); negative: the keyring's own time-out.
    void setWaitLimit(int ms) { m_waitLimitMs = ms; }
    int waitLimit() const { return m_waitLimitMs; }

private:
    int m_waitLimitMs = -1;
};

} // namespace Platform
