#pragma once

#include <QList>
#include <QString>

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

// Starts the online update check; with startUp only a newer version is reported.
void CheckUpdate(bool startUp);

} // namespace AboutModule
