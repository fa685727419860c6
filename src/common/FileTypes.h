#pragma once

#include <QList>
#include <QString>

// One document or file type as the file dialogs, document opening and drop targets use it.
struct FileType
{
    QString name;
    QString extensions; // each with its leading point, joined by ";"
    QString macType;
    QString macCreator;
    QString mimeType;
    bool imported = false;
    QString conformsTo;
    QString identifier;
    // What file dialogs call the type where its name, the key that tells types apart, reads
    // poorly to a user; empty: the name.
    QString dialogName;

    // True when the file name ends in one of the extensions (".*" matches every name).
    bool matches(const QString &fileName) const;
    // A file-dialog filter: "name (*.ext ...)", with the dialog name when there is one.
    QString dialogFilter() const;
};

// The program's own documents. Each returns the same object every time; nullptr before
// InitFileTypes has run.
namespace FileTypes {
const FileType *Connection();
const FileType *Session();
const FileType *Settings();
} // namespace FileTypes

// Generic types used by file dialogs and drop targets.
namespace TextTypes {
const FileType *SpecialAny();
const FileType *TextPlainSave();
const FileType *SpecialDropAny();
} // namespace TextTypes

// Fills FileTypes, then TextTypes; run once at start.
void _InitFileTypes();
// Joins types into one dialog filter, first type first.
QString joinFileTypes(const QList<const FileType *> &types);
