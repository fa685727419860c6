/*
 * Checks the records that describe the program's document types and the general text types.
 * Accessors hand out pointers to shared records, which the tests compare by identity, by extension
 * and as file dialog filters. Each test first calls _InitFileTypes, so it does not depend on
 * another test having run; within one process the call is thus repeated.
 */
#include "common/FileTypes.h"

#include <QList>

#include <gtest/gtest.h>

TEST(DocumentTypes, RecordsAndIdentity)
{
    _InitFileTypes();
    // Stops here on a null record, since the checks below read through the pointer.
    ASSERT_NE(FileTypes::Settings(), nullptr);
    // Two calls must give the same address, so that callers can compare types by pointer.
    EXPECT_EQ(FileTypes::Settings(), FileTypes::Settings());
    EXPECT_EQ(FileTypes::Connection()->name, "Connection Connection");
    EXPECT_EQ(FileTypes::Session()->name, "Brenvale Session");
    EXPECT_EQ(FileTypes::Settings()->name, "Brenvale Settings");
    EXPECT_TRUE(FileTypes::Settings()->identifier.endsWith("-Brenvale-Settings"));
    EXPECT_TRUE(FileTypes::Session()->identifier.endsWith("-Session"));
    EXPECT_TRUE(FileTypes::Connection()->identifier.endsWith("-Connection"));
    EXPECT_EQ(FileTypes::Connection()->macCreator, "kwBV");
    EXPECT_TRUE(FileTypes::Settings()->macCreator.isEmpty());
    EXPECT_TRUE(FileTypes::Session()->macCreator.isEmpty());
    // The program's own three types are not marked as imported, while the general types in the
    // next loop are.
    for (const FileType *type :
         {FileTypes::Connection(), FileTypes::Session(), FileTypes::Settings()})
        EXPECT_FALSE(type->imported);
    for (const FileType *type :
         {TextTypes::SpecialAny(), TextTypes::TextPlainSave(), TextTypes::SpecialDropAny()})
        EXPECT_TRUE(type->imported);
    EXPECT_EQ(TextTypes::SpecialDropAny()->name, "special/any");
}

TEST(DocumentTypes, MatchingByExtension)
{
    _InitFileTypes();
    struct Case
    {
        const char *file;
        bool connection, settings, session;
    };
    // Each extension belongs to exactly one document type, and a plain text file to none of them.
    // SpecialAny must accept all four names.
    const QList<Case> cases = {
        {"old.stc", true, false, false},
        {"new.BrenvaleSettings", false, true, false},
        {"two.BrenvaleSession", false, false, true},
        {"notes.txt", false, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FileTypes::Connection()->matches(c.file), c.connection) << c.file;
        EXPECT_EQ(FileTypes::Settings()->matches(c.file), c.settings) << c.file;
        EXPECT_EQ(FileTypes::Session()->matches(c.file), c.session) << c.file;
        EXPECT_TRUE(TextTypes::SpecialAny()->matches(c.file));
    }
}

TEST(DocumentTypes, CaptureSaveFilterListsTextFirst)
{
    _InitFileTypes();
    // The order of the list is the order in the filter, and Qt's file dialog starts with the first
    // entry. Two semicolons separate entries, as Qt expects.
    const QString filter = joinFileTypes({TextTypes::TextPlainSave(), TextTypes::SpecialAny()});
    EXPECT_EQ(filter, "Text File (*.txt);;All Files (*.*)");
}

// File > Open offers the settings file under both its extensions, each named once and plainly;
// the older type keeps its name as the key documents are told apart by.
TEST(DocumentTypes, OpenFilterNamesBothSettingsExtensions)
{
    _InitFileTypes();
    const QString filter = joinFileTypes({FileTypes::Settings(), FileTypes::Connection()});
    // The label shown for the older type differs from its name, so the name is checked again
    // below.
    EXPECT_EQ(filter, "Brenvale Settings (*.BrenvaleSettings);;Older Brenvale Settings (*.stc)");
    EXPECT_EQ(FileTypes::Connection()->name, "Connection Connection");
}
