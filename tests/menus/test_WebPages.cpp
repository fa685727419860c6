// Help > Visit Website and Donate: the page opens in the browser, and a desktop that cannot open
// it says so instead of doing nothing.
#include "TerminalFactory.h"

#include "app/App.h"
#include "menus/Menu.h"

#include <QAction>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Takes the addresses of one scheme; with `refuse` it has no method to take them with, so the
// desktop reports the address as not opened.
class Browser : public QObject
{
    Q_OBJECT

public:
    explicit Browser(bool refuse)
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this,
                                        refuse ? "noSuchMethod" : "open");
    }
    ~Browser() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened << url; }
};

} // namespace

TEST(WebPages, AnAddressTheDesktopCannotOpenIsReported)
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
        factory.dialogs().clear();
        {
            Browser refusing(true);
            bar->item(QString::fromLatin1(c.item))->trigger();
        }
        const QList<QJsonObject> shown = factory.dialogs().entries();
        ASSERT_EQ(shown.size(), 1) << c.item;
        EXPECT_EQ(shown[0]["title"].toString(), "Brenvale - Warning");
        EXPECT_EQ(shown[0]["message"].toString(), "The web page could not be opened.");
        EXPECT_TRUE(shown[0]["explanation"].toString().contains(c.address.toString())) << c.item;

        factory.dialogs().clear();
        Browser browser(false);
        bar->item(QString::fromLatin1(c.item))->trigger();
        EXPECT_EQ(browser.opened, QList<QUrl>{c.address});
        EXPECT_TRUE(factory.dialogs().entries().isEmpty()) << c.item;
    }
}

#include "test_WebPages.moc"
