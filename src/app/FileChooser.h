#pragma once

#include <QString>

#include <functional>

class QWidget;

// The open and save file dialogs of settings and session files, behind one seam: tests answer
// them in-process, and with the test dialog hook set and no responder a dialog counts as
// cancelled instead of waiting for a user.
class FileChooser
{
public:
    enum class Kind { Save, Open };
    // Returns the chosen path, or empty text for a cancel.
    using Responder = std::function<QString(Kind kind, const QString &title, const QString &start)>;

    static QString save(QWidget *parent, const QString &title, const QString &start,
                        const QString &filter);
    static QString open(QWidget *parent, const QString &title, const QString &start,
                        const QString &filter);
    static void setResponder(Responder responder);

private:
    static QString ask(Kind kind, QWidget *parent, const QString &title, const QString &start,
                       const QString &filter);
};
