// The registry's names and positions (identifiers are covered with the application tests).
#include "stores/TerminalStore.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The widgets are declared before the store, so the store is destroyed first, while the widgets it
// was given still exist.
class RegistryNames : public ::testing::Test
{
protected:
    // The title is set before the window is registered. The returned pointer stays owned by the
    // vector and keeps its value when the vector grows, since only the unique_ptr moves.
    QWidget *add(const QString &title)
    {
        windows.push_back(std::make_unique<QWidget>());
        windows.back()->setWindowTitle(title);
        store.AddWindow(windows.back().get());
        return windows.back().get();
    }
    std::vector<std::unique_ptr<QWidget>> windows;
    TerminalStore store;
};

} // namespace

TEST_F(RegistryNames, TheNameIsTheTitleWithoutAsterisksAndTrimmed)
{
    struct Case
    {
        QString title;
        QString name;
    };
    const Case cases[] = {{"*COM3 log* ", "COM3 log"},
                          {"  Lab*bench*  ", "Labbench"},
                          {"***", ""},
                          {"Untitled_0", "Untitled_0"},
                          {"\tTabbed\t", "Tabbed"}};
    // The store is not emptied between cases, so the newest window is found at Count() - 1.
    for (const Case &c : cases) {
        add(c.title);
        EXPECT_EQ(store.WindowName(store.Count() - 1), c.name) << c.title.toStdString();
    }
    EXPECT_EQ(store.WindowName(-1), QString());
    EXPECT_EQ(store.WindowName(store.Count()), QString());
}

TEST_F(RegistryNames, LookupByNameIgnoresCaseButNotBlanksAndTheEarliestWins)
{
    QWidget *first = add("*COM3 log* ");
    QWidget *second = add("com3 LOG");
    struct Case
    {
        QString name;
        QWidget *found;
    };
    const Case cases[] = {{"com3 LOG", first},    {"COM3 log", first},    {" COM3 log", nullptr},
                          {"COM3 log ", nullptr}, {"*COM3 log", nullptr}, {"", nullptr}};
    for (const Case &c : cases)
        EXPECT_EQ(store.LookupWindow(c.name), c.found) << c.name.toStdString();
    // Both windows have the same name apart from case. With the earlier one gone, the later one
    // becomes the match.
    store.RemoveWindow(first);
    EXPECT_EQ(store.LookupWindow(QStringLiteral("COM3 LOG")), second);
}

TEST_F(RegistryNames, PositionsFollowRemovalAndIdentifiersStay)
{
    QWidget *a = add("a");
    add("b");
    add("c");
    // Identifiers count up from 0 in the order of adding: a is 0, b is 1, c is 2, and at first
    // they equal the positions.
    EXPECT_EQ(store.IndexOfID(2), 2);
    store.RemoveWindow(a);
    EXPECT_EQ(store.IndexOfID(0), -1);
    // Removing a moves b from position 1 to 0 and c from 2 to 1, while their identifiers remain 1
    // and 2.
    EXPECT_EQ(store.IndexOfID(1), 0);
    EXPECT_EQ(store.IndexOfID(2), 1);
    EXPECT_EQ(store.WindowName(0), "b");
    for (qint64 id : {qint64(-1), qint64(256), qint64(1) << 40})
        EXPECT_EQ(store.IndexOfID(id), -1);
    EXPECT_EQ(store.LookupWindow(qint64(1) << 32 | 1), nullptr); // never wraps onto 1
}
