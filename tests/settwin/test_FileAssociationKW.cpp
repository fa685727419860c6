/*
 * Checks how a file association record turns into registry entries, using a map in memory in place
 * of the registry. A helper builds one complete record, and the tests extend it or spoil a field.
 * Where entries matter, the registry is handed over before Register, because that call does the
 * writing. The map is then read back by key and name.
 */
#include "app/FileAssociationKW.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

// A registry that records every value written, or refuses all of them.
class RecordingRegistry : public FileAssociationKW::Registry
{
public:
    bool present = true;
    QMap<QString, QString> values; // "key|name" -> value
    bool available() const override { return present; }
    bool setValue(const QString &key, const QString &name, const QString &value) override
    {
        // A key's unnamed value leaves nothing after the bar, as in "HKEY_CLASSES_ROOT\.stc|".
        // Writing the same pair twice keeps the later value, so the map shows the final state and
        // not the number of writes.
        values.insert(key + u'|' + name, value);
        return true;
    }
};

// Company, product and version are joined with dots into the identifier the entries hang under:
// "Maker", "Brenvale" and 1 give "Maker.Brenvale.1".
FileAssociationKW settingsType()
{
    FileAssociationKW record;
    record.AddExtension(".BrenvaleSettings", ".BrenvaleSettings", "", "");
    record.AddVerb("open", "\"/opt/brenvale\" \"%1\"");
    record.setCompanyName("Maker");
    record.setProductName("Brenvale");
    record.setFriendlyName("Brenvale Connection Settings");
    record.setVersion(1);
    return record;
}

} // namespace

TEST(FileAssociationKW, ThisPlatformHasNoSystemRegistry)
{
    // The record is complete, so a refusal here cannot come from a missing field.
    FileAssociationKW record = settingsType();
    EXPECT_FALSE(record.Register());
    EXPECT_FALSE(FileAssociationKW::systemRegistry()->available());
}

TEST(FileAssociationKW, CompleteRecordWritesItsTreeUnderTheRoot)
{
    auto registry = std::make_shared<RecordingRegistry>();
    FileAssociationKW record = settingsType();
    // Given without a dot, "stc" must still end up under ".stc", while ".BrenvaleSettings" must
    // not gain a second dot.
    record.AddExtension("stc", "stc", "text", "text/plain");
    record.setRegistry(registry);
    ASSERT_TRUE(record.Register());
    const QString root = "HKEY_CLASSES_ROOT\\";
    const auto &v = registry->values;
    EXPECT_EQ(v.value(root + "Maker.Brenvale.1|"), "Brenvale Connection Settings");
    EXPECT_EQ(v.value(root + "Maker.Brenvale.1\\CurVer|"), "Maker.Brenvale.1");
    // No icon was given to the record, so the key for it must be absent, not present with an empty
    // value.
    EXPECT_FALSE(v.contains(root + "Maker.Brenvale.1\\DefaultIcon|"));
    EXPECT_EQ(v.value(root + "Maker.Brenvale.1\\shell\\open\\command|"),
              "\"/opt/brenvale\" \"%1\"");
    EXPECT_EQ(v.value(root + ".BrenvaleSettings|"), "Maker.Brenvale.1");
    EXPECT_EQ(v.value(root + ".stc|PerceivedType"), "text");
    EXPECT_EQ(v.value(root + ".stc|ContentType"), "text/plain");
}

TEST(FileAssociationKW, IncompleteRecordsWriteNothing)
{
    // Each entry spoils one field of a complete record, so a failure points at that field.
    const QList<std::function<void(FileAssociationKW &)>> spoil = {
        [](FileAssociationKW &r) { r.setCompanyName(""); },
        [](FileAssociationKW &r) { r.setProductName(""); },
        [](FileAssociationKW &r) { r.setVersion(0); },
        [](FileAssociationKW &r) { r.setFriendlyName(""); },
    };
    for (const auto &change : spoil) {
        auto registry = std::make_shared<RecordingRegistry>();
        FileAssociationKW record = settingsType();
        change(record);
        record.setRegistry(registry);
        EXPECT_FALSE(record.Register());
        // An empty map shows that the checks run before the first write and leave no half-written
        // tree.
        EXPECT_TRUE(registry->values.isEmpty());
    }
    FileAssociationKW noVerb;
    noVerb.AddExtension(".x", ".x", "", "");
    noVerb.setCompanyName("M");
    noVerb.setProductName("P");
    noVerb.setFriendlyName("F");
    noVerb.setVersion(1);
    noVerb.setRegistry(std::make_shared<RecordingRegistry>());
    EXPECT_FALSE(noVerb.Register());
}
