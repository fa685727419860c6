#pragma once

#include "options/OptionsPage.h"

#include "receive/KeywordFormatSet.h"

#include <map>
#include <memory>

class QPoint;
class QTreeWidgetItem;

// The "Terminal" page: terminal mode with its history, the two Enter-key emulations with their
// custom sequences, local echo, TAB replacement, special keys, and the keyword-format list with
// its editor. The rows stand for the window's own rules: the editor's OK changes the window's rule
// at once, and it stays so even when the dialog is cancelled; which rules the window has, and
// their order, change only with the dialog's OK.
class TerminalPage : public OptionsPage
{
public:
    using OptionsPage::OptionsPage;

    void build(OptionsForm &form) override;
    void fill(TerminalOptionsHost &terminal) override;
    void apply(TerminalOptionsHost &terminal) override;

    void UpdateKeywordsList();
    // Writes each rule the editor changed into the window's rule that its row stands for.
    void keepEditedRules(TerminalOptionsHost &terminal);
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

    // Where a row's rule came from: its place in the window's list and the rule as the window
    // holds it now.
    struct Origin
    {
        qsizetype index = 0;
        KeywordFormatSet held;
    };
    std::map<std::shared_ptr<KeywordFormatSet>, Origin> mOrigins;
};
