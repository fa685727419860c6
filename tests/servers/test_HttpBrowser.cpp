// A real browser fills the command form and submits it.
#include "HeadlessBrowser.h"
#include "ServerFixture.h"

#include "servers/BVHTTPServerSocket.h"

// Turns on the HTTP server at a free port with one terminal window open, then drives the page as a
// user would: load the form, fill its three fields, click Send and poll for the result.
TEST_F(ServerTest, ABrowserSubmitsTheFormAndShowsTheResult)
{
    const int port = freePort();
    // The preferences are set first because InitializeHTTPSocket takes no arguments and starts the
    // server from them.
    app().Pref_HTTPSocketEnable = true;
    app().Pref_HTTPSocketPort = port;
    app().InitializeHTTPSocket();
    openWindow();
    HeadlessBrowser browser;
    ASSERT_TRUE(browser.start());
    ASSERT_TRUE(browser.navigate(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return browser.evaluate("document.getElementById('CMD') !== null").toBool(); },
        15000));
    // Filled only after the wait above: getElementById gives null for a missing field, and setting
    // its value would throw.
    browser.evaluate("document.getElementById('WINID').value = '0';"
                     "document.getElementById('CMD').value = 'BrenvaleVersion';"
                     "document.getElementById('DATA').value = '';"
                     "document.getElementById('Send').click(); true");
    QString shown;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // While there is no response element the script yields an empty string, which keeps
            // the wait polling.
            shown = browser
                        .evaluate("document.getElementById('response') ?"
                                  " document.getElementById('response').textContent : ''")
                        .toString();
            return !shown.isEmpty();
        },
        15000));
    EXPECT_EQ(shown, "2.4.0.3.0.1425");
}
