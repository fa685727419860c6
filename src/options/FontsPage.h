#pragma once

#include "options/OptionsPage.h"

#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class SmartColorWell;

// The "Fonts" page: fonts, sizes and colours of the text views, the input fields and the hex
// view, with a preview of each; OK re-styles the window at once.
class FontsPage : public OptionsPage
{
public:
    using OptionsPage::OptionsPage;

    void build(OptionsForm &form) override;
    void fill(TerminalOptionsHost &terminal) override;
    void apply(TerminalOptionsHost &terminal) override;

    // The installed font families with "SmallSystem" and "System", sorted.
    static QStringList fontNames();
    // The hex preview's rows: address, sixteen bytes, sixteen characters.
    static QList<QStringList> hexRows(const QString &nonPrintChar);
    // The size a size pop-up's row stands for: its leading number, cut to a whole one.
    static int rowSize(const QComboBox *popup);
    // The font name a pop-up shows for a stored one: the fixed-width font's for an empty name.
    static QString shownFontName(const QString &stored);
    // The name OK stores: the chosen row's, else the shown one; never empty.
    static QString chosenFontName(const QComboBox *popup, const QString &stored);

    // Which size pop-up: text view, input fields, hex view.
    enum SizeMenu { TextSize, InputSize, HexSize };
    void sizeChange(SizeMenu menu);
    void chkCondenseLines_Action();

private:
    void buildText(OptionsForm &form, QWidget *group);
    void buildHex(OptionsForm &form, QWidget *canvas);
    void connectHandlers();
    void lSource_Open();
    void lHex_Open();
    QComboBox *sizeMenu(SizeMenu menu) const;
    int shownSize(SizeMenu menu) const;
    void fillFontRows(QComboBox *popup, const QStringList &storedNames);
    static int lastRowNamed(const QComboBox *popup, const QString &name);
    int &customSize(SizeMenu menu) const;
    void GetFontSizes(QComboBox *popup);
    void selectSize(QComboBox *popup, int size);
    int chosenSize(SizeMenu menu, int stored) const;
    void afterCustomSize(SizeMenu menu);
    void previewSize(SizeMenu menu);
    bool wellClickRefused(const SmartColorWell *otherPicker) const;

    // The size each pop-up showed for the stored one when it was filled.
    int mFilledSize[3] = {0, 0, 0};
};
