/*
 * Holds the program's file types in one registry and turns them into file-dialog filters.
 * _InitFileTypes must run first: it fills the registry and then marks it ready, and until that
 * moment every accessor returns nullptr through ifReady. After that the accessors hand out
 * addresses inside the registry, which lives to the end of the run, so callers may keep and
 * compare the pointers. joinFileTypes builds a dialog's whole filter from the dialogFilter of each
 * type.
 */
#include "common/FileTypes.h"

#include <QList>
#include <QStringList>

namespace {

const QString makerPrefix = QStringLiteral("org.brenvale");

struct Registry
{
    bool ready = false;
    FileType connection, session, settings, specialAny, textPlainSave, specialDropAny;
};

Registry &registry()
{
    static Registry types;
    return types;
}

// The MIME type and the identifier take separate suffixes because they can differ: the settings
// type gets application/org.brenvale-Settings but org.brenvale-Brenvale-Settings.
FileType documentType(const QString &name, const QString &extension, const QString &creator,
                      const QString &suffix, const QString &identifierSuffix)
{
    return {name,
            extension,
            QStringLiteral("TEXT"),
            creator,
            QStringLiteral("application/") + makerPrefix + suffix,
            false,
            QStringLiteral("public.text"),
            makerPrefix + identifierSuffix,
            {}};
}

const FileType *ifReady(const FileType &type)
{
    return registry().ready ? &type : nullptr;
}

} // namespace

// Compares only the end of the name, in either case, so "A.STC" matches ".stc". A type without
// extensions, such as SpecialDropAny, matches nothing.
bool FileType::matches(const QString &fileName) const
{
    const QStringList suffixes = extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &suffix : suffixes) {
        if (suffix == QLatin1String(".*") || fileName.endsWith(suffix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString FileType::dialogFilter() const
{
    const QString shown = dialogName.isEmpty() ? name : dialogName;
    // A name that already carries its pattern, such as "Text File (*.txt)", is used as it stands;
    // otherwise the pattern would appear twice.
    if (shown.contains(QLatin1String("(*")))
        return shown;
    QStringList patterns;
    for (const QString &suffix : extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        patterns.append(QLatin1Char('*') + suffix);
    // Without extensions the filter lets every file through: "special/any" becomes "special/any
    // (*)".
    if (patterns.isEmpty())
        patterns.append(QStringLiteral("*"));
    return shown + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

namespace FileTypes {
const FileType *Connection()
{
    return ifReady(registry().connection);
}
const FileType *Session()
{
    return ifReady(registry().session);
}
const FileType *Settings()
{
    return ifReady(registry().settings);
}
} // namespace FileTypes

namespace TextTypes {
const FileType *SpecialAny()
{
    return ifReady(registry().specialAny);
}
const FileType *TextPlainSave()
{
    return ifReady(registry().textPlainSave);
}
const FileType *SpecialDropAny()
{
    return ifReady(registry().specialDropAny);
}
} // namespace TextTypes

void _InitFileTypes()
{
    Registry &types = registry();
    if (types.ready)
        return;
    const QString any = QStringLiteral("????");
    types.connection = documentType(QStringLiteral("Connection Connection"), QStringLiteral(".stc"),
                                    QStringLiteral("kwBV"), QStringLiteral("-Connection"),
                                    QStringLiteral("-Connection"));
    types.connection.dialogName = QStringLiteral("Older Brenvale Settings");
    types.session =
        documentType(QStringLiteral("Brenvale Session"), QStringLiteral(".BrenvaleSession"),
                     QString(), QStringLiteral("-Session"), QStringLiteral("-Session"));
    types.settings =
        documentType(QStringLiteral("Brenvale Settings"), QStringLiteral(".BrenvaleSettings"),
                     QString(), QStringLiteral("-Settings"), QStringLiteral("-Brenvale-Settings"));
    // These lists fill FileType by position, so they must follow the order of its fields.
    types.specialAny = {
        QStringLiteral("All Files"), QStringLiteral(".*"), any, any, {}, true, {}, {}, {}};
    types.textPlainSave = {QStringLiteral("Text File (*.txt)"),
                           QStringLiteral(".txt"),
                           QStringLiteral("TEXT"),
                           any,
                           {},
                           true,
                           QStringLiteral("public.data, public.content"),
                           QStringLiteral("public.text"),
                           {}};
    types.specialDropAny = {QStringLiteral("special/any"), {}, any, any, {}, true, {}, {}, {}};
    // Set last, so that no accessor hands out a type before all are filled.
    types.ready = true;
}

QString joinFileTypes(const QList<const FileType *> &types)
{
    QStringList filters;
    for (const FileType *type : types) {
        // The accessors give null before _InitFileTypes has run; such entries are skipped and
        // leave no empty filter between the ";;" separators.
        if (type)
            filters.append(type->dialogFilter());
    }
    return filters.join(QStringLiteral(";;"));
}
