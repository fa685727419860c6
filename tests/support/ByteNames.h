#pragma once

#include <QByteArray>
#include <QList>

// Files whose names hold bytes that are no UTF-8: Qt's own file classes cannot name them, so
// tests make and read them through the system's calls.
namespace ByteNames {

// A settings file name with the bytes 0xff 0xfe in it.
QByteArray settingsName();
// Writes the bytes as the whole file; false when it failed.
bool write(const QByteArray &path, const QByteArray &bytes);
// The file's bytes, or "<missing>".
QByteArray read(const QByteArray &path);
// The names in a folder, "." and ".." left out, sorted.
QList<QByteArray> entries(const QByteArray &folder);

// A temporary folder, removed whole at the end with whatever names it holds (Qt's own removal
// cannot name what is no UTF-8).
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    QByteArray path() const { return m_path; }
    // The folder as Qt names it (its own name is plain).
    QString text() const { return QString::fromUtf8(m_path); }
    QString filePath(const QString &name) const { return text() + '/' + name; }

private:
    QByteArray m_path;
};

} // namespace ByteNames
