#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// What a document type registers with the system: a program identifier with its verbs and icon,
// and the extensions that point to it. Linux desktops learn document types from the installed
// .desktop and shared-mime-info files instead, so the default backend reports that no system
// registry exists and Register() writes nothing.
class FileAssociationKW
{
public:
    // The system registry: sets a key's default value (empty name) or a named value, creating
    // the key path when missing; false when the key cannot be written.
    class Registry
    {
    public:
        virtual ~Registry() = default;
        virtual bool available() const = 0;
        virtual bool setValue(const QString &keyPath, const QString &name,
                              const QString &value) = 0;
    };

    FileAssociationKW();

    void AddVerb(const QString &verb, const QString &command);
    void AddExtension(const QString &name, const QString &longName, const QString &perceivedType,
                      const QString &mimeType);
    QString CompanyName() const { return mCompanyName; }
    void setCompanyName(const QString &name) { mCompanyName = name; }
    QString FriendlyName() const { return mFriendlyName; }
    void setFriendlyName(const QString &name) { mFriendlyName = name; }
    QString ProductName() const { return mProductName; }
    void setProductName(const QString &name) { mProductName = name; }
    qint64 Version() const { return mVersion; }
    void setVersion(qint64 version) { mVersion = version; }
    QString IconPath() const { return mDefaultIcon; }
    void setIconPath(const QString &path) { mDefaultIcon = path; }
    QString RegistryKey() const { return mRegistryKey; }
    void setRegistryKey(const QString &key) { mRegistryKey = key; }

    // True once the identifier and every extension are written under RegistryKey().
    bool Register();

    QString programId() const;
    void setRegistry(std::shared_ptr<Registry> registry) { mRegistry = std::move(registry); }
    // The backend of this platform: it has no registry.
    static std::shared_ptr<Registry> systemRegistry();

private:
    bool RegisterProgID();
    bool RegisterExtension(const QString &name, const QString &longName,
                           const QString &perceivedType, const QString &mimeType);
    bool set(const QString &path, const QString &name, const QString &value);

    QStringList mVerbs;
    QStringList mVerbCommands;
    QString mCompanyName;
    QString mProductName;
    qint64 mVersion = 0;
    QString mFriendlyName;
    QString mDefaultIcon;
    QList<QMap<QString, QString>> mExt;
    QString mRegistryKey = QStringLiteral("HKEY_CLASSES_ROOT");
    std::shared_ptr<Registry> mRegistry;
};
