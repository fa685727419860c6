#pragma once

#include "common/ErrorReportTarget.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/winTerm.h"

// Hands a terminal window to App::ErrorMessage: its title, its error log and the dialog parent.
class WindowErrorTarget : public ErrorReportTarget
{
public:
    explicit WindowErrorTarget(winTerm *window)
        : mWindow(window)
    {}

    QString WindowTitle() const override { return mWindow->WindowTitle(); }
    void LogError(const QString &title, const QString &message, const QString &explanation) override
    {
        mWindow->connection().LogError(title, message, explanation);
    }
    QWidget *dialogParent() override { return mWindow; }

private:
    winTerm *mWindow;
};
