// App: error reports and help.
#include "app/App.h"

#include "common/ErrorReportTarget.h"
#include "common/MyMessageDialog.h"
#include "stores/NotificationsGlobals.h"
#include "windows/winHelp.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

namespace {

// Kinds 0 to 3 have an icon of their own; any other number, such as -1 or 4, gives the fallback,
// for which ErrorMessage passes the icon the dialog already has.
Platform::DialogIcon iconOfKind(int iconKind, Platform::DialogIcon fallback)
{
    switch (iconKind) {
    case 0:
        return Platform::DialogIcon::None;
    case 1:
        return Platform::DialogIcon::Note;
    case 2:
        return Platform::DialogIcon::Caution;
    case 3:
        return Platform::DialogIcon::Stop;
    default:
        return fallback;
    }
}

} // namespace

void App::ErrorMessage(const QString &title, const QString &message, const QString &explanation,
                       ErrorReportTarget *window, bool notify, int iconKind)
{
    // A notification replaces the dialog rather than adding to it: with notifications switched
    // off, nothing appears on screen and only the window's log, if there is a window, records the
    // error.
    if (notify) {
        if (Pref_AllowNotifications) {
            const QString heading = window ? window->WindowTitle() : QStringLiteral("Brenvale");
            NotificationsGlobals::SendNotification(explanation, heading, message, 0, 0, 0);
        }
    } else {
        MyMessageDialog dialog;
        dialog.Icon = iconOfKind(iconKind, dialog.Icon);
        dialog.ActionButton.Caption = QStringLiteral("OK");
        dialog.CancelButton.Visible = false;
        dialog.AlternateActionButton.Visible = false;
        dialog.Title = title;
        dialog.Message = message;
        dialog.Explanation = explanation;
        if (window)
            dialog.ShowModalWithin(window->dialogParent());
        else
            dialog.ShowModal();
    }
    // Both routes end here, and after a dialog the entry is written only once the user has
    // answered it.
    if (window)
        window->LogError(title, message, explanation);
}

void App::DoHelp(const QString &topic)
{
    if (!Pref_HelpUseBrowser) {
        winHelp::Show(topic);
        return;
    }
    // The browser needs the page as a file: the compiled-in page, written out for it.
    const QString path = winHelp::helpFileOnDisk();
    if (path.isEmpty() || !QFile::exists(path))
        return;
    // Built from a local path, so a "#" in a folder name is encoded and not mistaken for the start
    // of the fragment.
    QUrl url = QUrl::fromLocalFile(path);
    // An empty topic still ends the address in a bare "#".
    url.setFragment(topic.isNull() ? QStringLiteral("") : topic, QUrl::StrictMode);
    QDesktopServices::openUrl(url);
}
