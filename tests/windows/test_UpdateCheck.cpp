/*
 * Checks how version numbers are read and compared, and runs whole update checks against a local
 * HTTP server. A check goes from CheckUpdate over the network to a dialog or to silence, and a
 * test then reads the logged dialogs, the requests the server saw and the addresses handed to the
 * browser. The server's status and body are set before a check starts, and logs are cleared where
 * a test counts the entries of one pass.
 */
#include "app/App.h"
#include "platform/MessageDialog.h"
#include "windows/AboutModule.h"
#include "windows/UpdateCheckSocket.h"

#include "DialogLog.h"
#include "HttpStub.h"
#include "UrlCatcher.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using AboutModule::VersionArray;

namespace {

class UpdateCheck : public ::testing::Test
{
protected:
    // The address comes from the running stub. It ends in a slash because the request path and the
    // website page are appended to it.
    void SetUp() override { app.UpdateSiteAddress = site.address() + "/"; }
    // A dialog responder is set for the whole process, so one installed by a test must not answer
    // the dialogs of the next.
    void TearDown() override { Platform::setDialogResponder({}); }

    // Runs one check and waits until it has been handled.
    void check(bool reportNewOnly)
    {
        UpdateCheckSocket *socket = AboutModule::CheckUpdate(reportNewOnly);
        ASSERT_NE(socket, nullptr);
        // Connecting the spy after the check has started is early enough, because the network
        // answer is handled in the event loop, which runs inside wait().
        QSignalSpy done(socket, &UpdateCheckSocket::finished);
        // A failed ASSERT leaves this helper but not the calling test, which goes on with its own
        // checks.
        ASSERT_TRUE(done.wait(10000));
    }

    DialogLog dialogs;
    App app;
    HttpStub site;
};

} // namespace

TEST(VersionCompare, ElementByElementSoLargeBuildsDoNotCarry)
{
    struct Case
    {
        VersionArray a, b;
        int order;
    };
    // The first element that differs decides. For 2.5.0.2.3.1500 against 2.5.0.3.0.1400 the first
    // three are equal and 2 is less than 3 in the fourth, so the result is -1 although the build
    // 1500 is higher.
    const Case cases[] = {
        {{2, 4, 0, 3, 0, 1425}, {2, 4, 0, 3, 0, 1425}, 0},
        {{2, 4, 0, 3, 0, 1425}, {2, 4, 0, 3, 0, 1426}, -1},
        {{2, 4, 1, 3, 0, 1430}, {2, 4, 0, 3, 0, 1425}, 1},
        {{2, 3, 9, 3, 0, 1600}, {2, 4, 0, 3, 0, 1425}, -1},
        {{2, 5, 0, 2, 3, 1500}, {2, 5, 0, 3, 0, 1400}, -1},
        // With 1000 or more builds the ordering number would carry into the stage code.
        {{2, 4, 0, 2, 0, 2000}, {2, 4, 0, 3, 0, 1}, -1},
        {{2, 4, 0, 3, 0, 1}, {2, 4, 0, 2, 999, 99999}, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AboutModule::CompareVersions(c.a, c.b), c.order);
        // Swapping the two versions must turn the sign, which would expose a comparison that is
        // right in one direction only.
        EXPECT_EQ(AboutModule::CompareVersions(c.b, c.a), -c.order);
    }
}

TEST(VersionCompare, VersionFileBodies)
{
    // A body needs exactly six numbers, with white space around them allowed. "2.4..3.0.1425" does
    // split into six parts, but one is empty, so the right count alone is not enough.
    const QList<QPair<QString, std::optional<VersionArray>>> cases = {
        {"2.4.0.3.0.1425", VersionArray{2, 4, 0, 3, 0, 1425}},
        {"2.4.0.3.0.1425\n", VersionArray{2, 4, 0, 3, 0, 1425}},
        {"  2.5.0.2.3.1500\r\n", VersionArray{2, 5, 0, 2, 3, 1500}},
        {"2.4.1", std::nullopt},
        {"2.4.0.3.0.1425.1", std::nullopt},
        {"", std::nullopt},
        {"<html><body>a.b.c.d.e.f</body></html>", std::nullopt},
        {"2.4..3.0.1425", std::nullopt},
        {"2.4.x.3.0.1425", std::nullopt},
    };
    for (const auto &[body, expected] : cases)
        EXPECT_EQ(AboutModule::ParseVersionText(body), expected) << body.toStdString();
}

TEST_F(UpdateCheck, TheThreeOutcomesWithTheirTexts)
{
    struct Case
    {
        QByteArray online;
        QString message, explanation;
        QStringList buttons;
    };
    // The last case has the higher build, 1600 against 1425, yet counts as older because 3 is less
    // than 4 in the second element.
    const Case cases[] = {
        {"2.4.0.3.0.1426",
         "A new version is available online.",
         "Your version: 2.4.0 (Build 1425)\nNew version: 2.4.0 (Build 1426)",
         {"OK", "Visit Website"}},
        {"2.4.0.3.0.1425\n", "Your version is up to date.", "Version: 2.4.0 (Build 1425)", {"OK"}},
        {"2.3.9.3.0.1600",
         "Your version is newer than the online version.",
         "Your version: 2.4.0 (Build 1425)\nOnline version: 2.3.9 (Build 1600)",
         {"OK"}},
    };
    for (const Case &c : cases) {
        dialogs.clear();
        site.body = c.online;
        // With false, the equal and the older version are reported too.
        check(false);
        const QList<QJsonObject> shown = dialogs.entries();
        ASSERT_EQ(shown.size(), 1) << c.online.constData();
        EXPECT_EQ(shown[0]["title"].toString(), "Brenvale");
        EXPECT_EQ(shown[0]["message"].toString(), c.message);
        EXPECT_EQ(shown[0]["explanation"].toString(), c.explanation);
        EXPECT_EQ(shown[0]["default"].toString(), "OK");
        EXPECT_EQ(shown[0]["icon"].toString(), "note");
        QStringList buttons;
        for (const QJsonValue &b : shown[0]["buttons"].toArray())
            buttons << b.toString();
        EXPECT_EQ(buttons, c.buttons);
    }
    EXPECT_EQ(HttpStub::requestLine(site.requests.last()), "GET /version/Brenvale.ver HTTP/1.1");
}

TEST_F(UpdateCheck, StartUpChecksSpeakOnlyOfANewerVersion)
{
    // The first two answers do produce a dialog in a check with false. Here they must stay silent,
    // and the newer version alone gives one.
    const QList<QPair<QByteArray, int>> cases = {
        {"2.4.0.3.0.1425", 0}, {"2.3.9.3.0.1600", 0}, {"2.5.0.2.3.1500", 1}};
    for (const auto &[online, shown] : cases) {
        dialogs.clear();
        site.body = online;
        check(true);
        EXPECT_EQ(dialogs.entries().size(), shown) << online.constData();
    }
}

TEST_F(UpdateCheck, UnusableAnswersShowNothing)
{
    // The 404 answer carries a well-formed newer version, so it would bring up a dialog if the
    // status were ignored. The first three come with status 200 and must fail on their text.
    const QList<QPair<int, QByteArray>> cases = {
        {200, "2.4.1"},
        {200, "2.4.0.3.0.1425.1"},
        {200, "<html>\n<head><title>Portal</title></head>\n<body>Log in.</body></html>"},
        {404, "2.5.0.3.0.1500"},
        {500, ""},
    };
    for (const auto &[status, body] : cases) {
        site.status = status;
        site.body = body;
        check(false);
        EXPECT_TRUE(dialogs.entries().isEmpty()) << status << " " << body.constData();
    }
    // Nobody listens at the address: silence too.
    app.UpdateSiteAddress = "http://127.0.0.1:1";
    // The socket has to signal finished after a refused connection as well, otherwise check()
    // would fail when its 10 seconds are over.
    check(false);
    EXPECT_TRUE(dialogs.entries().isEmpty());
}

TEST_F(UpdateCheck, DevelopmentChannelAndTheWebsitePageOfTheOnlineStage)
{
    UrlCatcher browser("http");
    // Answers with the index of the website button, as if the user had clicked it. A dialog
    // without that button gets -1.
    Platform::setDialogResponder([](const Platform::DialogRequest &request) {
        return int(request.buttons.indexOf("Visit Website"));
    });
    // The fourth element of the online version picks the page: 2 leads to "#betas" and 3 to
    // "#Brenvale". The update channel is the same in both passes, so it cannot be what decides.
    const QList<QPair<QByteArray, QString>> cases = {{"2.5.0.2.3.1500", "#betas"},
                                                     {"2.5.0.3.0.1500", "#Brenvale"}};
    app.Pref_UpdateCheckBeta = true;
    for (const auto &[online, page] : cases) {
        site.body = online;
        check(false);
        EXPECT_EQ(HttpStub::requestLine(site.requests.last()),
                  "GET /version/dev/Brenvale.ver HTTP/1.1");
        // This has to stop the test, because last() must not be called on an empty list.
        ASSERT_FALSE(browser.opened.isEmpty());
        EXPECT_EQ(browser.opened.last().toString(), site.address() + "/" + page);
    }
    // The log is not cleared between the passes, so entry 0 belongs to the first one, where
    // 2.5.0.2.3.1500 is shown as 2.5.0b3.
    EXPECT_TRUE(dialogs.entries()[0]["explanation"].toString().endsWith(
        "New version: 2.5.0b3 (Build 1500)"));
}

TEST_F(UpdateCheck, TheProxySeesTheRequestAndCredentialsOnlyWithBothSwitches)
{
    struct Case
    {
        bool useProxy, authenticate;
        bool proxySeesRequest;
        QByteArray credentials; // on the request that the proxy answered
    };
    // The first case has authentication on but the proxy off, so the request must go straight to
    // the site without credentials. In the third the password's umlaut is sent as the two UTF-8
    // bytes c3 a4 before the Base64 step.
    const Case cases[] = {
        {false, true, false, ""},
        {true, false, true, ""},
        {true, true, true, "Basic " + QByteArray("user:p\xc3\xa4ss").toBase64()},
    };
    site.body = "2.4.0.3.0.1425";
    for (const Case &c : cases) {
        // A new proxy in each pass starts with no requests, whereas the site is shared and has to
        // be cleared below.
        HttpStub proxy;
        // Proxy and site give the same answer, so the dialog looks the same either way and the
        // request lists tell which of them was asked.
        proxy.body = "2.4.0.3.0.1425";
        proxy.requireProxyAuthorization = c.authenticate;
        app.Pref_UseProxy = c.useProxy;
        app.Pref_ProxyIP = "127.0.0.1";
        app.Pref_ProxyPort = proxy.port();
        app.Pref_UseProxyAuthentication = c.authenticate;
        app.Pref_ProxyUsername = "user";
        app.Pref_ProxyPassword = QString::fromUtf8("p\xc3\xa4ss");
        site.requests.clear();
        dialogs.clear();
        check(false);
        EXPECT_EQ(!proxy.requests.isEmpty(), c.proxySeesRequest);
        EXPECT_EQ(site.requests.isEmpty(), c.proxySeesRequest);
        const QList<QByteArray> &seen = c.proxySeesRequest ? proxy.requests : site.requests;
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_TRUE(HttpStub::requestLine(seen.last()).contains("/version/Brenvale.ver"));
        EXPECT_EQ(HttpStub::proxyAuthorization(seen.last()), c.credentials);
        // With authentication the first request goes out bare and is answered with 407, and a
        // later one carries the credentials. That is why the first and the last request are
        // checked separately.
        EXPECT_TRUE(HttpStub::proxyAuthorization(seen.first()).isEmpty());
        // The repeated request after a 407 must still end in a single dialog.
        EXPECT_EQ(dialogs.entries().size(), 1);
    }
}
