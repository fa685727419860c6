#include "terminal/window/ReceiveState.h"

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
    SpecialCharacterRules rules;
    rules.EnableFormFeed = w.EnableFormFeed;
    rules.HandleEscClear = w.HandleEscClear;
    rules.FilterASCIIescapeSequences = w.FilterASCIIescapeSequences;
    rules.HandleANSIFormatting = w.HandleANSIFormatting;
    rules.ConvertESCD = w.ConvertESCD;
    rules.EnableBell = w.EnableBell;
    rules.EnableEOT = w.EnableEOT;
    rules.HandleEscEnd = w.HandleEscEnd;
    rules.EnableETX = w.EnableETX;
    rules.HandleEscHome = w.HandleEscHome;
    rules.IgnoreLineFeed = w.IgnoreLineFeed;
    rules.CombineCR = w.CombineCR;
    rules.EnableBackspace = w.EnableBackspace;
    rules.UseRealCR = w.UseRealCR;
    rules.FormatTABtext = w.FormatTABtext;
    rules.FormatTABtextColumnWidth = w.FormatTABtextColumnWidth;
    rules.ReplaceSpacesWithTAB = w.ReplaceSpacesWithTAB;
    rules.ReplaceSpacesWithTABthreshold = w.ReplaceSpacesWithTABthreshold;
    rules.ConvertNonPrint = w.ConvertNonPrint;
    rules.RemoveHighBit = w.RemoveHighBit;
    if (const AppState *app = AppState::instance(); app && !app->npChars.isEmpty()) {
        rules.npChars = app->npChars;
        rules.NonPrintChar = app->NonPrintChar.toUtf8();
    }
    return rules;
}
