/*
 * Drives showDialog() with nobody at the screen: a DialogLog in scope records the request, and the
 * answer is the default button unless a responder is set.
 */
#include "DialogLog.h"
#include "platform/MessageDialog.h"

#include <gtest/gtest.h>

TEST(MessageDialog, HookLogsAndAnswersWithDefault)
{
    DialogLog log;
    Platform::DialogRequest request;
    request.title = QStringLiteral("Brenvale - Warning");
    request.message = QStringLiteral("Héadline");
    request.explanation = QStringLiteral("Why");
    request.buttons = {QStringLiteral("Yes"), QStringLiteral("No")};
    request.defaultButton = 1;
    EXPECT_EQ(Platform::showDialog(request), 1);
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].value("title").toString(), request.title);
    EXPECT_EQ(entries[0].value("message").toString(), request.message);
    EXPECT_EQ(entries[0].value("explanation").toString(), request.explanation);
    // The answer is an index but the log holds the button's text, so index 1 of Yes and No is
    // logged as "No".
    EXPECT_EQ(entries[0].value("default").toString(), QStringLiteral("No"));
}

TEST(MessageDialog, ResponderChoosesButton)
{
    DialogLog log;
    Platform::setDialogResponder([](const Platform::DialogRequest &) { return 0; });
    Platform::DialogRequest request;
    request.buttons = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    // The default is 1 and the responder says 0, so the result shows which of the two decided.
    request.defaultButton = 1;
    EXPECT_EQ(Platform::showDialog(request), 0);
    Platform::setDialogResponder({});
    EXPECT_TRUE(log.entries().at(0).value("default").toString() == QStringLiteral("Cancel"));
}
