/*
 * Writes and reads the small files that tests use as input or check as output.
 */
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

void TestFiles::write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed assertion returns from this function only; the caller carries on with the failure
    // recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QString TestFiles::read(const QString &path)
{
    QFile file(path);
    // A missing file and an empty one look the same to the caller.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString TestFiles::restoringPreferences(const QString &config)
{
    const QString folder = config + "/Brenvale";
    write(folder + "/Brenvale_Prefs.plist",
          "<key>Pref_RestoreLastSession</key><string>True</string>"
          "<key>SkipPortEnumeration</key><string>True</string>");
    return folder;
}

QString TestFiles::sourcePath(const QString &relative)
{
    return QStringLiteral(BRENVALE_SOURCE_ROOT "/") + relative;
}
