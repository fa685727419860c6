#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The program's file and folder choosers behind one seam. Tests answer them in-process through a
// responder, or from outside through BRENVALE_TEST_FILES (paths separated by ":", taken in order
// by the next choosers; one entry may hold several files separated by "|" for a chooser that takes
// several). With the test dialog hook set and no answer left, a chooser counts as cancelled
// instead of waiting for a user.
class FileChooser
{
public:
    enum class Kind { Save, Open, OpenMany, Folder };
    // Returns the chosen path (several joined by "|" for OpenMany), or empty text for a cancel.
    using Responder = std::function<QString(Kind kind, const QString &title, const QString &start)>;

    static QString save(QWidget *parent, const QString &title, const QString &start,
                        const QString &filter);
    static QString open(QWidget *parent, const QString &title, const QString &start,
                        const QString &filter);
    // Several existing files; empty for a cancel.
    static QStringList openMany(QWidget *parent, const QString &title, const QString &start,
                                const QString &filter);
    static QString folder(QWidget *parent, const QString &title, const QString &start);
    static void setResponder(Responder responder);

private:
    static QString ask(Kind kind, QWidget *parent, const QString &title, const QString &start,
                       const QString &filter);
};
