/*
 * Turns a written gesture into left-button and move events on a widget, one step after another,
 * and reports an unrecognised step as a test failure while the remaining steps still run.
 */
#include "Gesture.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

void playGesture(QWidget *widget, const QString &steps)
{
    // Taken once before the loop, so a widget resized by a step keeps the old points; a 60 x 22
    // widget gives (70, 32) for outside.
    const QPoint in = widget->rect().center();
    const QPoint out(widget->width() + 10, widget->height() + 10);
    for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("press"))
            QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, in);
        else if (step == QLatin1String("in"))
            QTest::mouseMove(widget, in);
        else if (step == QLatin1String("out"))
            QTest::mouseMove(widget, out);
        else if (step == QLatin1String("release-in"))
            QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, in);
        else if (step == QLatin1String("release-out"))
            QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, out);
        else
            ADD_FAILURE() << "unknown gesture step " << step.toStdString();
    }
}

void showAndWait(QWidget *widget)
{
    widget->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(widget));
}
