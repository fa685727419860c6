/*
 * Holds the packaging files to one another and to the program: the desktop file must list the
 * types the MIME XML declares, and its icon must match the picture in the resources. Two small
 * parsers turn the XML and the desktop file into maps for the tests to compare. A file that cannot
 * be opened gives an empty map, which the tests' checks then reject. The last test hands the XML
 * to update-mime-database and reads the index it writes.
 */
#include "TestFiles.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

QString sourceFile(const QString &relative)
{
    return TestFiles::sourcePath(relative);
}

QString packagingFile(const QString &name)
{
    return sourceFile("packaging/" + name);
}

// MIME type -> its globs and comment, as the XML declares them.
struct Declared
{
    QStringList globs;
    QString comment;
};

QMap<QString, Declared> declaredTypes()
{
    QFile file(packagingFile("brenvale-mime.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QMap<QString, Declared> types;
    // Carries the type from a mime-type start tag to the glob and comment elements that follow it.
    // A type enters the map only with its first glob or comment.
    QString current;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"mime-type")
            current = xml.attributes().value("type").toString();
        else if (xml.name() == u"glob")
            types[current].globs << xml.attributes().value("pattern").toString();
        else if (xml.name() == u"comment")
            types[current].comment = xml.readElementText();
    }
    // atEnd() is also true after a parse error, so a broken file ends the loop quietly and is
    // caught only here.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return types;
}

// The keys of the desktop file's main group.
QMap<QString, QString> desktopEntry()
{
    QFile file(packagingFile("brenvale.desktop"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QMap<QString, QString> keys;
    // Keys count only from the [Desktop Entry] header to the next line starting with '[', as other
    // groups may repeat the same keys.
    bool inEntry = false;
    // Only the first '=' splits a line, so "A=b=c" gives the key "A" and the value "b=c".
    for (const QString &line : QString::fromUtf8(file.readAll()).split('\n')) {
        if (line.startsWith('['))
            inEntry = line == "[Desktop Entry]";
        else if (inEntry && line.contains('='))
            keys.insert(line.section('=', 0, 0), line.section('=', 1));
    }
    return keys;
}

// Sorts its own copy, so two lists compare equal whatever their order.
std::string joined(QStringList list)
{
    list.sort();
    return list.join(' ').toStdString();
}

} // namespace

TEST(Packaging, MimeInfoDeclaresTheThreeDocumentTypes)
{
    const QMap<QString, Declared> types = declaredTypes();
    ASSERT_EQ(types.size(), 3);
    struct Case
    {
        QString type, glob, comment;
    };
    const Case cases[] = {
        {"application/org.brenvale-Settings", "*.BrenvaleSettings", "Brenvale Settings"},
        {"application/org.brenvale-Session", "*.BrenvaleSession", "Brenvale Session"},
        {"application/org.brenvale-Connection", "*.stc", "Connection Connection"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        ASSERT_TRUE(types.contains(c.type));
        EXPECT_EQ(types[c.type].globs, QStringList{c.glob});
        EXPECT_EQ(types[c.type].comment, c.comment);
    }
}

TEST(Packaging, DesktopFileOpensEveryDeclaredType)
{
    const QMap<QString, QString> entry = desktopEntry();
    EXPECT_EQ(entry.value("Type"), "Application");
    EXPECT_EQ(entry.value("Exec"), "brenvale %F");
    // A list in a desktop file may end with ';', which would otherwise leave an empty last part.
    EXPECT_EQ(joined(entry.value("MimeType").split(';', Qt::SkipEmptyParts)),
              joined(declaredTypes().keys()));
}

// The icon the desktop file names ships beside it, and it is the program's own window icon.
TEST(Packaging, DesktopIconShipsAsTheProgramsIcon)
{
    const QString name = desktopEntry().value("Icon");
    ASSERT_FALSE(name.isEmpty());
    const QImage shipped(packagingFile(name + ".png"));
    ASSERT_FALSE(shipped.isNull());
    EXPECT_EQ(shipped.size(), QSize(128, 128));
    const QImage own(sourceFile("resources/pictures/AboutIcon@2x.png"));
    // Images of different pixel formats do not compare equal, and a PNG's encoding decides the
    // format it loads in, so both are converted first.
    EXPECT_EQ(shipped.convertToFormat(QImage::Format_ARGB32),
              own.convertToFormat(QImage::Format_ARGB32));
}

TEST(Packaging, MimeDatabaseToolAcceptsTheXml)
{
    QTemporaryDir dir;
    // The tool reads packages/ below the folder it is given and writes its index there, so the
    // system's own database stays as it is.
    ASSERT_TRUE(QDir(dir.path()).mkpath("mime/packages"));
    ASSERT_TRUE(QFile::copy(packagingFile("brenvale-mime.xml"),
                            dir.filePath("mime/packages/brenvale-mime.xml")));
    QProcess tool;
    tool.start("update-mime-database", {dir.filePath("mime")});
    // A tool that cannot be started makes this false, so the test stops before it reads an exit
    // code.
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    QFile globs(dir.filePath("mime/globs2"));
    ASSERT_TRUE(globs.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(globs.readAll());
    // The index holds weight:type:glob with the glob in lower case. The weight 40 checked for
    // *.stc is below the usual 50, so another type claiming that suffix at the usual weight goes
    // first.
    EXPECT_TRUE(text.contains("application/org.brenvale-Settings:*.brenvalesettings"));
    EXPECT_TRUE(text.contains("application/org.brenvale-Session:*.brenvalesession"));
    EXPECT_TRUE(text.contains("40:application/org.brenvale-Connection:*.stc"));
}
