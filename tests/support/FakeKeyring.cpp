/*
 * Answers keyring calls from a public hash that a test can fill and inspect directly. Each call
 * looks at available first, so switching it off hides the entries without losing them.
 */
#include "FakeKeyring.h"

FakeKeyring::FakeKeyring()
{
    Platform::Keyring::install(this);
}

FakeKeyring::~FakeKeyring()
{
    Platform::Keyring::install(nullptr);
}

Platform::Keyring::ReadResult FakeKeyring::readSecret(const QString &key)
{
    if (!available)
        return {Status::Unavailable, {}};
    const auto it = entries.constFind(key);
    if (it == entries.constEnd())
        return {Status::NotFound, {}};
    return {Status::Ok, *it};
}

Platform::Keyring::Status FakeKeyring::writeSecret(const QString &key, const QString &secret)
{
    if (!available)
        return Status::Unavailable;
    entries.insert(key, secret);
    return Status::Ok;
}

Platform::Keyring::Status FakeKeyring::removeSecret(const QString &key)
{
    if (!available)
        return Status::Unavailable;
    // Removing a key that is not there also gives Ok.
    entries.remove(key);
    return Status::Ok;
}
