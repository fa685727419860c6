#pragma once

#include <QUrl>

#include <functional>

namespace Platform {

// Opens an address in the desktop's program for it through xdg-open (a web page in the browser,
// a local folder in the file browser), or Qt's desktop services where there is no xdg-open.
// `failed` runs later, on the event loop, when no program took the address (xdg-open could not
// start or ended with an error: none installed, or one that refused to run).
void openWebPage(const QUrl &address, std::function<void()> failed);

} // namespace Platform
