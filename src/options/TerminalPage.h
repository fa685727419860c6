#pragma once

#include "options/OptionsPage.h"

#include <memory>

class KeywordFormatSet;
class QPoint;
class QTreeWidgetItem;

// The "Terminal" page: terminal mode with its history, the two Enter-key emulations with their
// custom sequences, local echo, TAB replacement, special keys, and the keyword-format list with
// its editor. The list's rows hold the dialog's own copies of the rules: an edit reaches the
// window only with the dialog's OK.
class TerminalPage : public OptionsPage
{
public:
    using OptionsPage::OptionsPage;

    void build(OptionsForm &form) override;
    void fill(winTerm &terminal) override;
    void apply(winTerm &terminal) override;

    void UpdateKeywordsList();
    void btnAddKeyword_Action();
    void btnDeleteKeyword_Action();
    void lKeywords_DoubleClick();
    bool lKeywords_MouseDown(const QPoint &position);
    bool lKeywords_KeyDown(int key);

    // The rule a row of the keyword list holds; none for a row without one.
    static std::shared_ptr<KeywordFormatSet> rule(const QTreeWidgetItem *row);

private:
    void buildOptions(OptionsForm &form, QWidget *group);
    void buildEnterRows(OptionsForm &form, QWidget *group);
    void buildKeywords(OptionsForm &form, QWidget *canvas);
    void connectKeywordList();
    QTreeWidgetItem *addRow(std::shared_ptr<KeywordFormatSet> rule, int at);
    void edit(std::shared_ptr<KeywordFormatSet> rule);
};
