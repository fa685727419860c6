#pragma once

#include <QList>
#include <QString>

#include <optional>

class UpdateCheckSocket;

// Names the running build: its version array (major, minor, bug-fix, stage code, pre-release
// number, build number), an ordering number and the version texts.
namespace AboutModule {

using VersionArray = QList<qint64>;

VersionArray CurrentVersion();
qint64 VersionNumber(const VersionArray &version);
QString VersionString(const VersionArray &version, bool longForm);
QString ShortVersionString();
QString CopyrightString();
// The copyright notice for a given current year.
QString CopyrightString(int currentYear);

// Orders two valid arrays element by element: -1, 0 or 1. Unlike VersionNumber, a large build
// number cannot carry into the elements before it.
int CompareVersions(const VersionArray &a, const VersionArray &b);
// The version array a version file holds: six whole numbers separated by dots, white space
// around them allowed; nothing for any other text.
std::optional<VersionArray> ParseVersionText(const QString &text);

// The maker's web site as the update check reaches it (the application's UpdateSiteAddress),
// without a trailing slash.
QString WebsiteAddress();
// Where the version file of a channel lies on the web site.
QString VersionFileAddress(bool developmentChannel);
// The web page that "Visit Website" opens for an online version.
QString WebsitePageFor(const VersionArray &online);

// Starts the online update check and returns at once; with reportNewOnly only a newer version
// is reported, otherwise every outcome. Failures show nothing. The check under way is returned
// (nothing without an application object); a later check replaces it.
UpdateCheckSocket *CheckUpdate(bool reportNewOnly);

} // namespace AboutModule
