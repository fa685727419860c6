#include "terminal/window/ReceiveState.h"

#include "core/TerminalCore.h"
#include "platform/FreeMemory.h"
#include "stores/AppState.h"
#include "terminal/window/winTerm.h"

ReceiveState::ReceiveState()
{
    releaseAfterFlood.setSingleShot(true);
    releaseAfterFlood.setInterval(300);
    QObject::connect(&releaseAfterFlood, &QTimer::timeout, &Platform::releaseFreeMemory);
}

void ReceiveState::reset()
{
    decoder->reset();
    holdBack.flush();
    styler.LastStyleRun.reset();
}

SpecialCharacterRules ReceiveState::displayRules(const winTerm &w)
{
    // The switches as the settings hold them; the placeholder as the application gives it.
    SpecialCharacterRules rules = w.core().settings().rules;
    if (const AppState *app = AppState::instance(); app && !app->npChars.isEmpty()) {
        rules.npChars = app->npChars;
        rules.NonPrintChar = app->NonPrintChar.toUtf8();
    }
    return rules;
}
