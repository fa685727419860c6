#pragma once

#include <QUrl>

#include <functional>

namespace Platform {

// Opens an address in the desktop's browser through xdg-open, or Qt's desktop services where
// there is no xdg-open. `failed` runs later, on the event loop, when no browser took the address
// (xdg-open could not start or ended with an error: no browser, or one that refused to run).
void openWebPage(const QUrl &address, std::function<void()> failed);

} // namespace Platform
