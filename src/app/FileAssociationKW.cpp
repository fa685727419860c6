/*
 * Collects a program's names, verbs and extensions and writes them as text values through a
 * replaceable registry backend. Register() checks the data and the backend, writes the program
 * identifier's keys, then points each extension at that identifier. The first failed write stops
 * it, and values already written stay. The constructor picks a backend that refuses everything, so
 * setRegistry() must supply another before Register() can succeed.
 */
#include "app/FileAssociationKW.h"

namespace {

// Being unavailable makes Register() return before it tries a write.
class NoRegistry : public FileAssociationKW::Registry
{
public:
    bool available() const override { return false; }
    bool setValue(const QString &, const QString &, const QString &) override { return false; }
};

} // namespace

FileAssociationKW::FileAssociationKW()
    : mRegistry(systemRegistry())
{}

std::shared_ptr<FileAssociationKW::Registry> FileAssociationKW::systemRegistry()
{
    return std::make_shared<NoRegistry>();
}

void FileAssociationKW::AddVerb(const QString &verb, const QString &command)
{
    // The two lists run in parallel: the command at an index belongs to the verb at the same
    // index, so they must grow together.
    mVerbs.append(verb);
    mVerbCommands.append(command);
}

void FileAssociationKW::AddExtension(const QString &name, const QString &longName,
                                     const QString &perceivedType, const QString &mimeType)
{
    mExt.append({{QStringLiteral("Name"), name},
                 {QStringLiteral("Long Name"), longName},
                 {QStringLiteral("Perceived Type"), perceivedType},
                 {QStringLiteral("MIME Type"), mimeType}});
}

QString FileAssociationKW::programId() const
{
    // Maker "Maker", product "Term" and version 3 give "Maker.Term.3".
    return mCompanyName + u'.' + mProductName + u'.' + QString::number(mVersion);
}

bool FileAssociationKW::Register()
{
    // Version 0 counts as not set. The icon is optional and therefore not tested here.
    if (mCompanyName.isEmpty() || mProductName.isEmpty() || mVersion == 0 || mExt.isEmpty() ||
        mVerbs.isEmpty() || mFriendlyName.isEmpty())
        return false;
    // The order matters: set() uses mRegistry without a test, so the null check has to come before
    // RegisterProgID().
    if (!mRegistry || !mRegistry->available() || !RegisterProgID())
        return false;
    for (const auto &ext : std::as_const(mExt)) {
        if (!RegisterExtension(ext.value(QStringLiteral("Name")),
                               ext.value(QStringLiteral("Long Name")),
                               ext.value(QStringLiteral("Perceived Type")),
                               ext.value(QStringLiteral("MIME Type"))))
            return false;
    }
    return true;
}

bool FileAssociationKW::set(const QString &path, const QString &name, const QString &value)
{
    // With the default root, the path ".txt" becomes "HKEY_CLASSES_ROOT\.txt".
    return mRegistry->setValue(mRegistryKey + u'\\' + path, name, value);
}

bool FileAssociationKW::RegisterProgID()
{
    const QString id = programId();
    if (!set(id, QString(), mFriendlyName) || !set(id + QStringLiteral("\\CurVer"), QString(), id))
        return false;
    if (!mDefaultIcon.isEmpty() &&
        !set(id + QStringLiteral("\\DefaultIcon"), QString(), mDefaultIcon))
        return false;
    for (int i = 0; i < mVerbs.size(); ++i) {
        // The verb "open" puts its command under "<id>\shell\open\command".
        if (!set(id + QStringLiteral("\\shell\\") + mVerbs.at(i) + QStringLiteral("\\command"),
                 QString(), mVerbCommands.at(i)))
            return false;
    }
    return true;
}

bool FileAssociationKW::RegisterExtension(const QString &name, const QString &longName,
                                          const QString &perceivedType, const QString &mimeType)
{
    const QString id = programId();
    // Works on copies, so the dot can be added without changing the arguments: "txt" becomes
    // ".txt", while ".text" stays.
    for (QString ext : {name, longName}) {
        if (!ext.startsWith(u'.'))
            ext.prepend(u'.');
        if (!set(ext, QString(), id))
            return false;
        if (!perceivedType.isEmpty() && !set(ext, QStringLiteral("PerceivedType"), perceivedType))
            return false;
        if (!mimeType.isEmpty() && !set(ext, QStringLiteral("ContentType"), mimeType))
            return false;
    }
    return true;
}
