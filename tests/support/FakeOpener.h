#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

// An xdg-open of the test's own, first on the PATH while it lives: it notes its process number
// and the address it was given, and ends with the given status, as the real one does when the
// browser it starts fails.
class FakeOpener
{
public:
    explicit FakeOpener(int status);
    ~FakeOpener();

    // The addresses given, and the process numbers of the openers that took them.
    QStringList opened() const { return field(1); }
    QStringList processes() const { return field(0); }
    // The program has taken each opener's end once its process is reaped.
    bool allEnded() const;

private:
    QString log() const;
    QStringList field(int index) const;

    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};
