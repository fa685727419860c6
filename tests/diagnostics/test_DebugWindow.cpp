/*
 * Tests the debug window, a single instance that shows each logged value as a line and writes the
 * same line to a log file. Tests that open it create a TempConfigHome first and end with
 * closeDebug(), so the next one starts without a window. Value conversion and the call stack are
 * tested without opening it.
 */
#include "diagnostics/debug.h"

#include "TempConfigHome.h"

#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

QByteArray fileText()
{
    QFile file(debug::logFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void closeDebug()
{
    // instance() opens a window when there is none, so it may be called only after exists() has
    // said yes.
    if (debug::exists())
        debug::instance()->close();
    // No event loop runs in these tests, so a deletion put off until later has to be sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(DebugWindow, ValuesAsText)
{
    QObject object;
    // The exact type of the variant counts: int and double have a text, while qint64, float and
    // QDateTime give an empty one.
    const QList<QPair<QVariant, QString>> cases = {
        {QVariant(), "Nil"},
        {QVariant::fromValue<QObject *>(&object), "Object"},
        {QColor(255, 0, 128), "255:0:128"},
        {42, "42"},
        {-7, "-7"},
        {2.5, "2.5"},
        {QString("text"), "text"},
        {true, "True"},
        {false, "False"},
        {qint64(5), ""},
        {QDateTime(QDate(2024, 1, 1), QTime(0, 0)), ""},
        {1.5f, ""},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(debug::Convert(value), text) << value.typeName();
}

TEST(DebugWindow, OpeningStartsAFreshLogAndLogWritesTheSameLineToBoth)
{
    TempConfigHome home;
    QFile old(debug::logFile());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("from an earlier window\n");
    old.close();
    debug *window = debug::instance();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Debug");
    // Opening the window removes the old log; the new file appears with the first logged value.
    EXPECT_FALSE(QFile::exists(debug::logFile()));
    window->log(QColor(1, 2, 3));
    window->log(QVariant());
    EXPECT_EQ(fileText(), "1:2:3\nNil\n");
    EXPECT_EQ(window->txtDebug()->toPlainText(), "1:2:3\nNil\n");
    // clear() empties only the view. The file keeps its lines.
    window->clear();
    EXPECT_TRUE(window->txtDebug()->toPlainText().isEmpty());
    EXPECT_EQ(fileText(), "1:2:3\nNil\n");
    closeDebug();
}

TEST(DebugWindow, ManyLinesKeepTheLastInViewAndSelectAllTakesEverything)
{
    TempConfigHome home;
    debug *window = debug::instance();
    // 200 lines are meant to overflow the view; if they all fitted, the scroll bar check would
    // hold without any scrolling.
    for (int i = 0; i < 200; ++i)
        window->print(i);
    QPlainTextEdit *text = window->txtDebug();
    EXPECT_EQ(text->verticalScrollBar()->value(), text->verticalScrollBar()->maximum());
    EXPECT_EQ(text->textCursor().position(), text->toPlainText().size());
    window->findChild<QPushButton *>("BevelButton1")->click();
    // selectedText() has paragraph separators where toPlainText() has newlines, so the lengths are
    // compared and not the texts.
    EXPECT_EQ(text->textCursor().selectedText().size(), text->toPlainText().size());
    window->findChild<QPushButton *>("BevelButton2")->click();
    EXPECT_TRUE(text->toPlainText().isEmpty());
    closeDebug();
}

TEST(DebugWindow, TheCallStackNamesItsCaller)
{
    const QString stack = debug::CallStack();
    // The test macro builds a class name from the test's name, which is how that name gets into
    // the frame.
    EXPECT_TRUE(stack.contains("TheCallStackNamesItsCaller")) << stack.toStdString();
    EXPECT_FALSE(stack.contains("debug::CallStack"));
}
