#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

// A set of terminal windows recorded by their settings files: (title, path) pairs, written as a
// session file (one line per window: title, TAB, path) and reopened from one. The application's
// store also keeps the last session in "LastSession.ini" with its backup "LastSession.bak".
class SessionStore
{
public:
    static const QString lastSessionName; // "LastSession.ini"
    static const QString backupName;      // "LastSession.bak"

    // A line of a session file, ready to open.
    struct Entry
    {
        QString title;
        QString path;             // absolute, relative forms resolved
        bool isTemporary = false; // a temporary settings file of a stored session
    };
    // Opens one entry as a terminal window and answers whether a window came back. For a
    // temporary file the opener also drops the window's document and gives it the title.
    using WindowOpener = std::function<bool(const Entry &)>;

    // folder: the preferences folder; empty means the application data folder at each call.
    explicit SessionStore(const QString &folder = QString());

    void setWindowOpener(WindowOpener opener) { m_opener = std::move(opener); }

    void AddSession(const QString &title, const QString &path);
    // Writes the pairs; with no pairs nothing is written and the result is true. False for no
    // path or a failed write (errorText tells why).
    bool SaveSession(const QString &path, QString *errorText = nullptr);
    // Opens every window the file names; false when the file cannot be read or names no window
    // (empty or binary). Lines that fail are reported in errorLog().
    bool LoadSession(const QString &path);

    // A closing window joins the last session: by its settings file when it has one, else by a
    // new temporary settings file that save writes (document is set to it). False when the
    // window could not be stored.
    bool storeWindow(const QString &title, QString *document,
                     const std::function<bool(const QString &path)> &save);

    bool SaveLastSession();
    bool LoadLastSession();
    void DeleteLastSession();
    // Removes the temporary settings files that no current session holds.
    void DeleteAbandonedFiles();

    int Count() const { return int(m_pairs.size()); }
    QString errorLog() const { return m_errorLog; }
    QList<QPair<QString, QString>> pairs() const { return m_pairs; }
    QStringList tempFilenames() const { return m_tempFilenames; }

    // Session text of pairs: titles and paths that cannot stand in a line are cleaned (titles)
    // or left out (paths).
    static QString composeSession(const QList<QPair<QString, QString>> &pairs);
    // The (title, path) fields of each line with exactly two TAB-separated fields.
    static QList<QPair<QString, QString>> parseSession(const QString &text);
    // A path beginning "." or "~" resolved from the session file's folder; empty when it cannot
    // be followed to its end. Any other path is returned unchanged.
    static QString resolvePath(const QString &path, const QString &sessionFolder);

    // "_Temp", the milliseconds since boot, "_", the title and the settings extension.
    static QString temporaryFileName(const QString &title, qint64 milliseconds);
    // A free temporary settings path in the folder for a window title.
    static QString makeTemporaryPath(const QString &folder, const QString &title);
    // Whether a bare file name has the form the program gives its temporary settings files.
    static bool isProgramTempName(const QString &name);

    QString folder() const;

private:
    QString m_folder;
    QList<QPair<QString, QString>> m_pairs;
    QStringList m_tempFilenames;
    QString m_errorLog;
    WindowOpener m_opener;
};
