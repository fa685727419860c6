/*
 * Runs App::ErrorMessage with and without a window and checks where the report ends up. Without
 * the notify argument it opens a dialog; with it, it posts a notification, or shows nothing when
 * the preference forbids that. A window that is passed also gets the error in its log, whichever
 * way is taken. FakeWindow, DialogLog and RecordingNotifier hold what came out, and each routing
 * case builds its own set.
 */
#include "app/App.h"
#include "common/ErrorReportTarget.h"

#include "platform/MessageDialog.h"

#include "DialogLog.h"
#include "RecordingNotifier.h"

#include <QJsonArray>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A terminal window as the error report sees it: a title, an error log and a dialog parent.
class FakeWindow : public ErrorReportTarget
{
public:
    QString WindowTitle() const override { return QStringLiteral("COM3 log"); }
    void LogError(const QString &title, const QString &message, const QString &explanation) override
    {
        logged.append({title, message, explanation});
    }
    QWidget *dialogParent() override { return &widget; }

    QList<QStringList> logged;
    QWidget widget;
};

} // namespace

TEST(ErrorReport, RoutingTable)
{
    struct Case
    {
        const char *name;
        bool withWindow;
        bool notify;
        bool allowed;
        bool dialog;
        QString notificationTitle; // empty: no notification
    };
    // The preference matters only when a notification is asked for: the second row allows
    // notifications and still expects a dialog. A refused notification does not fall back to a
    // dialog. The notification's title is the window's own title, or the application's name when
    // there is no window, and not the title passed to ErrorMessage.
    const QList<Case> cases = {
        {"dialog for the application", false, false, false, true, ""},
        {"dialog for a window", true, false, true, true, ""},
        {"notification not allowed, window", true, true, false, false, ""},
        {"notification not allowed, no window", false, true, false, false, ""},
        {"notification allowed, window", true, true, true, false, "COM3 log"},
        {"notification allowed, no window", false, true, true, false, "Brenvale"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DialogLog dialogs;
        RecordingNotifier notifier;
        App app;
        app.Pref_AllowNotifications = c.allowed;
        FakeWindow window;
        QList<QWidget *> parents;
        // Answers the dialog at once with its default button, so the test does not wait for a
        // user, and notes the parent it was given.
        Platform::setDialogResponder([&parents](const Platform::DialogRequest &request) {
            parents.append(request.parent);
            return request.defaultButton;
        });
        app.ErrorMessage("Brenvale - Warning (COM3 log)", "Port Not Found", "Check the cable.",
                         c.withWindow ? &window : nullptr, c.notify, 3);
        // The responder refers to the local list of parents, so it has to go before this round
        // ends. Doing it ahead of the ASSERT lines covers their early return too.
        Platform::setDialogResponder(nullptr);
        if (c.dialog) { // modal to the window when there is one, else to the application
            EXPECT_EQ(parents, QList<QWidget *>({c.withWindow ? &window.widget : nullptr}));
        }
        const auto lines = dialogs.entries();
        // Stops the test on a wrong count, since the checks below index the first entry.
        ASSERT_EQ(lines.size(), c.dialog ? 1 : 0);
        if (c.dialog) {
            EXPECT_EQ(lines[0]["title"].toString(), "Brenvale - Warning (COM3 log)");
            EXPECT_EQ(lines[0]["message"].toString(), "Port Not Found");
            EXPECT_EQ(lines[0]["explanation"].toString(), "Check the cable.");
            EXPECT_EQ(lines[0]["buttons"].toArray(), QJsonArray({"OK"}));
            EXPECT_EQ(lines[0]["icon"].toString(), "stop");
        }
        if (c.notificationTitle.isEmpty()) {
            EXPECT_TRUE(notifier.posted.isEmpty());
        } else {
            ASSERT_EQ(notifier.posted.size(), 1);
            EXPECT_EQ(notifier.posted[0].title, c.notificationTitle);
            EXPECT_EQ(notifier.posted[0].subtitle, "Port Not Found");
            EXPECT_EQ(notifier.posted[0].text, "Check the cable.");
            EXPECT_EQ(notifier.posted[0].delaySeconds, 0);
        }
        // The log gets the full title, message and explanation even in the case where neither a
        // dialog nor a notification appears.
        const QList<QStringList> expectedLog = {
            {"Brenvale - Warning (COM3 log)", "Port Not Found", "Check the cable."}};
        EXPECT_EQ(window.logged, c.withWindow ? expectedLog : QList<QStringList>());
    }
}

TEST(ErrorReport, IconKinds)
{
    // Kinds 1 to 3 have an icon of their own; 0 and values outside the range, such as 4 and -1,
    // give none.
    const QList<QPair<int, QString>> cases = {{0, "none"}, {1, "note"}, {2, "caution"},
                                              {3, "stop"}, {4, "none"}, {-1, "none"}};
    for (const auto &c : cases) {
        DialogLog dialogs;
        App app;
        app.ErrorMessage("t", "m", "e", nullptr, false, c.first);
        const auto lines = dialogs.entries();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0]["icon"].toString(), c.second) << c.first;
        EXPECT_EQ(lines[0]["buttons"].toArray(), QJsonArray({"OK"}));
    }
}
