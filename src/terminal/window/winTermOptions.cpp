// The terminal window's openers of its connection-options dialog.
#include "terminal/window/winTerm.h"

#include "options/WinConnOptions.h"
#include "stores/AppState.h"

#include <QTimer>
#include <QTreeWidget>

void winTerm::DoOptions(bool modal)
{
    const Qt::KeyboardModifiers keys = AppState::keyboardModifiers();
    noteHandler(QStringLiteral("DoOptions"), this, modal ? 1 : 0);
    if (mWinConnOptions) {
        mWinConnOptions->raise();
        mWinConnOptions->activateWindow();
        return;
    }
    ExpertMode = keys.testFlag(Qt::AltModifier) || keys.testFlag(Qt::MetaModifier);
    auto *dialog = new WinConnOptions(this);
    if (!modal) {
        dialog->open();
        return;
    }
    // Run headless, no one can answer a dialog the caller waits for: it is cancelled at once,
    // unless something that drives it got there first.
    if (qEnvironmentVariableIsSet("BRENVALE_TEST_DIALOGS"))
        QTimer::singleShot(0, dialog, &WinConnOptions::btnCancel_Action);
    dialog->exec();
}

void winTerm::showOptionsPage(const QString &pageName)
{
    if (!mWinConnOptions)
        return;
    const int row = mWinConnOptions->GetPageIndex(pageName);
    if (row >= 0)
        mWinConnOptions->lbPages()->setCurrentItem(mWinConnOptions->lbPages()->topLevelItem(row));
}
