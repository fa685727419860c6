// Help > Visit Website and Donate: the page goes to the desktop's opener, and an opener that finds
// no browser (or one that refuses to run) is reported instead of doing nothing.
#include "FakeOpener.h"
#include "TerminalFactory.h"

#include "app/App.h"
#include "menus/Menu.h"

#include <QAction>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

TEST(WebPages, AnAddressNoBrowserTakesIsReported)
{
    TerminalFactory factory;
    _ApplicationAddMenuHandlers();
    Menu *bar = Menu::instance();
    bar->updateItems();
    const struct
    {
        const char *item;
        QUrl address;
    } items[] = {{"HelpVisitWebsite", App::WebsiteAddress()},
                 {"HelpDonate", App::DonationAddress()}};
    for (const auto &c : items) {
        SCOPED_TRACE(c.item);
        // Emptied for each item, so that the single entry awaited below can only come from this
        // one.
        factory.dialogs().clear();
        {
            // Lives in a block of its own, so it is gone before the second opener is created.
            FakeOpener refusing(4);
            bar->item(QString::fromLatin1(c.item))->trigger();
            // The opener's refusal is reported later, not within trigger. The assertion ends the
            // test on a timeout, because the first entry is read below.
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return factory.dialogs().entries().size() == 1; }, 20000));
            EXPECT_EQ(refusing.opened(), QStringList{c.address.toString(QUrl::FullyEncoded)});
        }
        const QList<QJsonObject> shown = factory.dialogs().entries();
        EXPECT_EQ(shown[0]["title"].toString(), "Brenvale - Warning");
        EXPECT_EQ(shown[0]["message"].toString(), "The web page could not be opened.");
        EXPECT_TRUE(shown[0]["explanation"].toString().contains(c.address.toString()));

        factory.dialogs().clear();
        FakeOpener browser(0);
        bar->item(QString::fromLatin1(c.item))->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return browser.opened().size() == 1; }, 20000));
        EXPECT_EQ(browser.opened().first(), c.address.toString(QUrl::FullyEncoded));
        // An empty dialog log proves something only after the opener has ended, so its end is
        // awaited first.
        EXPECT_TRUE(QTest::qWaitFor([&] { return browser.allEnded(); }, 20000));
        EXPECT_TRUE(factory.dialogs().entries().isEmpty());
    }
}
