// Help > Visit Website and Donate: the page goes to the desktop's opener, and an opener that finds
// no browser (or one that refuses to run) is reported instead of doing nothing.
#include "TerminalFactory.h"

#include "app/App.h"
#include "menus/Menu.h"

#include <QAction>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include <signal.h>

namespace {

// An xdg-open of our own first on the PATH: it notes its process number and the address it was
// given, and ends with the given status, as the real one does when the browser it starts fails.
class FakeOpener
{
public:
    explicit FakeOpener(int status)
        : m_oldPath(qgetenv("PATH"))
    {
        QFile script(m_dir.filePath(QStringLiteral("xdg-open")));
        script.open(QIODevice::WriteOnly);
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s %s\\n' $$ \"$1\" >> '%1'\nexit %2\n")
                         .arg(log(), QString::number(status))
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", m_dir.path().toUtf8() + ':' + m_oldPath);
    }
    ~FakeOpener() { qputenv("PATH", m_oldPath); }

    QString log() const { return m_dir.filePath(QStringLiteral("opened.txt")); }
    // The addresses given, and the process numbers of the openers that took them.
    QStringList opened() const { return field(1); }
    QStringList processes() const { return field(0); }
    // The program has taken the opener's end once the process is reaped.
    bool allEnded() const
    {
        const QStringList ids = processes();
        return std::all_of(ids.begin(), ids.end(), [](const QString &id) {
            return ::kill(pid_t(id.toInt()), 0) != 0 && errno == ESRCH;
        });
    }

private:
    QStringList field(int index) const
    {
        QFile file(log());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList values;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            values << line.section(QLatin1Char(' '), index, index);
        return values;
    }

    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};

} // namespace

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
        factory.dialogs().clear();
        {
            FakeOpener refusing(4);
            bar->item(QString::fromLatin1(c.item))->trigger();
            QTRY_COMPARE_WITH_TIMEOUT(factory.dialogs().entries().size(), 1, 20000);
            EXPECT_EQ(refusing.opened(), QStringList{c.address.toString(QUrl::FullyEncoded)});
        }
        const QList<QJsonObject> shown = factory.dialogs().entries();
        EXPECT_EQ(shown[0]["title"].toString(), "Brenvale - Warning");
        EXPECT_EQ(shown[0]["message"].toString(), "The web page could not be opened.");
        EXPECT_TRUE(shown[0]["explanation"].toString().contains(c.address.toString()));

        factory.dialogs().clear();
        FakeOpener browser(0);
        bar->item(QString::fromLatin1(c.item))->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(browser.opened().size(), 1, 20000);
        EXPECT_EQ(browser.opened().first(), c.address.toString(QUrl::FullyEncoded));
        QTRY_VERIFY_WITH_TIMEOUT(browser.allEnded(), 20000);
        EXPECT_TRUE(factory.dialogs().entries().isEmpty());
    }
}
