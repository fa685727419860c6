#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The program's file and folder choosers behind one seam. Tests answer them in-process through a
// responder, or from outside through BRENVALE_TEST_FILES (paths separated by ":", taken in order
// by the next choosers; one entry may hold several files separated by "|" for a chooser that takes
// several). With the test dialog hook set and no answer left, a chooser counts as cancelled
// instead of waiting for a user; so does every chooser once the program quits.
class FileChooser
{
public:
    enum class Kind { Save, Open, OpenMany, Folder };

    // What the chooser says: its window title, the caption of its action button and the prompt
    // shown above the list. A bare title leaves Qt's own button caption and no prompt.
    struct Words
    {
        Words(const QString &title = QString(), const QString &action = QString(),
              const QString &prompt = QString())
            : title(title)
            , action(action)
            , prompt(prompt)
        {}
        Words(const char *title)
            : title(QString::fromUtf8(title))
        {}
        // Lets a responder that only wants the title take the words as text.
        operator QString() const { return title; }

        QString title;
        QString action;
        QString prompt;
        // A save chooser whose file is appended to asks no replace question.
        bool confirmOverwrite = true;
    };

    // Returns the chosen path (several joined by "|" for OpenMany), or empty text for a cancel.
    using Responder = std::function<QString(Kind kind, const Words &words, const QString &start)>;

    static QString save(QWidget *parent, const Words &words, const QString &start,
                        const QString &filter);
    static QString open(QWidget *parent, const Words &words, const QString &start,
                        const QString &filter);
    // Several existing files; empty for a cancel.
    static QStringList openMany(QWidget *parent, const Words &words, const QString &start,
                                const QString &filter);
    static QString folder(QWidget *parent, const Words &words, const QString &start);
    static void setResponder(Responder responder);

private:
    static QString ask(Kind kind, QWidget *parent, const Words &words, const QString &start,
                       const QString &filter);
    static QString show(Kind kind, QWidget *parent, const Words &words, const QString &start,
                        const QString &filter);
};
