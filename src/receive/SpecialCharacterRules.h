#pragma once

#include "EscapeFilter.h"

#include <QByteArray>
#include <QList>

// The fixed chain of character rules that received bytes pass before the plain-text view,
// the raster view or a plain-text capture file shows them. Each rule has its switch; the order
// of the rules matters, since later rules see what earlier ones left. Works on bytes.
class SpecialCharacterRules
{
public:
    // The switches: a terminal's settings value gives them the rows' defaults.
    bool EnableFormFeed{};
    bool HandleEscClear{};
    bool FilterASCIIescapeSequences{};
    bool HandleANSIFormatting{};
    bool ConvertESCD{};
    bool EnableBell{};
    bool EnableEOT{};
    bool HandleEscEnd{};
    bool EnableETX{};
    bool HandleEscHome{};
    bool IgnoreLineFeed{};
    bool CombineCR{};
    bool EnableBackspace{};
    bool UseRealCR{};
    bool FormatTABtext{};
    int FormatTABtextColumnWidth{};
    bool ReplaceSpacesWithTAB{};
    int ReplaceSpacesWithTABthreshold{};
    bool ConvertNonPrint{};
    bool RemoveHighBit{};

    // The codes shown as the placeholder (only the low byte of each counts) and the
    // placeholder itself; the application supplies both.
    QList<int> npChars = defaultNonPrintCodes();
    QByteArray NonPrintChar = ".";
    // The view reads the bytes as UTF-8 (TAB columns count characters, not bytes).
    bool utf8Columns = true;

    // The codes 0 to 31 except LF, CR and ESC.
    static QList<int> defaultNonPrintCodes();

    // capture: the text goes to a capture file, not to the display.
    QByteArray SpecialCharacterHandling(const QByteArray &text, bool capture) const;
    // The same into out, whose buffer is reused: a caller that keeps out from one call to the
    // next allocates nothing for text of a size it has seen before.
    void SpecialCharacterHandling(const QByteArray &text, bool capture, QByteArray &out) const;

    static QByteArray RemoveMSB(const QByteArray &text);
    // BS and DEL erase the byte before them.
    static QByteArray applyBackspaces(const QByteArray &text);
    // A bare CR returns to the start of its line and the text after it overwrites that line.
    static QByteArray applyRealCR(const QByteArray &text);
    // Every run of CRs becomes one CR.
    static QByteArray combineCR(const QByteArray &text);

private:
    EscapeFilter escapeFilter() const;
    void applyRules(QByteArray &text, bool capture) const;
    void applyPlaceholders(QByteArray &text, bool capture) const;
};
