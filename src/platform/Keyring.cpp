/*
 * Keeps one pointer to an installed keyring and falls back to a system keyring built on first
 * need.
 */
#include "platform/Keyring.h"

#include "platform/SystemKeyring.h"

namespace Platform {

namespace {
Keyring *s_installed = nullptr;
}

Keyring::~Keyring() = default;

Keyring &Keyring::instance()
{
    if (s_installed)
        return *s_installed;
    static SystemKeyring system;
    return system;
}

void Keyring::install(Keyring *keyring)
{
    s_installed = keyring;
}

} // namespace Platform
