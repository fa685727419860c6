#pragma once

#include "platform/Keyring.h"

#include <QHash>

// An in-memory keyring that installs itself for its lifetime. With available false it answers
// every call as a desktop without a keyring service would.
class FakeKeyring : public Platform::Keyring
{
public:
    FakeKeyring();
    ~FakeKeyring() override;

    ReadResult readSecret(const QString &key) override;
    Status writeSecret(const QString &key, const QString &secret) override;
    Status removeSecret(const QString &key) override;

    bool available = true;
    QHash<QString, QString> entries;
};
