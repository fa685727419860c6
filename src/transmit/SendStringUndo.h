#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The send-string window's own undo in hex format: the texts after the latest changes.
class SendStringUndo
{
public:
    static constexpr int MaxEntries = 10;

    const QStringList &entries() const { return mEntries; }
    void record(const QString &text);
    void clear() { mEntries.clear(); }
    // The text before the latest change, or nothing (beep) when no change can be undone.
    // The caller sets it as the text, whose change handler records it again.
    std::optional<QString> undo();

private:
    QStringList mEntries;
};
