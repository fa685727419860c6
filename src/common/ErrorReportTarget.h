#pragma once

#include <QString>

class QWidget;

// What App::ErrorMessage needs of a terminal window: its title, its error log and the widget a
// dialog is modal to. The terminal window implements it.
class ErrorReportTarget
{
public:
    virtual ~ErrorReportTarget() = default;
    virtual QString WindowTitle() const = 0;
    virtual void LogError(const QString &title, const QString &message,
                          const QString &explanation) = 0;
    virtual QWidget *dialogParent() = 0;
};
