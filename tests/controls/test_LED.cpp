/*
 * Checks how a lamp turns state numbers into pictures, when it repaints, what it draws and which
 * mouse events it passes on. State changes go through Update, whose second argument forces a
 * refresh even when the number is unchanged. Pictures are compared by pointer, which also shows
 * that lamps share them. Repaints are counted with a subclass whose counter is reset before
 * pending events are run.
 */
#include "Gesture.h"
#include "common/AppPictures.h"
#include "controls/LED.h"

#include <QCoreApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Counts each paint event and then lets the lamp draw as usual.
class CountingLED : public LED
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        LED::paintEvent(event);
    }
};

// Runs pending repaints and returns how many paints that took.
int paintsAfter(CountingLED &led)
{
    led.paints = 0;
    QCoreApplication::processEvents();
    // A second pass picks up events that were posted while the first one ran.
    QCoreApplication::processEvents();
    return led.paints;
}

} // namespace

// A new lamp already reports 0 but still shows the disabled picture. An unforced Update(0) sees no
// change and leaves it there; only force brings up the picture that belongs to 0.
TEST(LED, NewLampShowsDisabledAndReportsZero)
{
    LED led;
    EXPECT_EQ(led.State(), 0);
    EXPECT_EQ(led.GetPic().get(), LEDdisabled().get());
    EXPECT_EQ(led.size(), QSize(16, 16));
    led.Update(0, false); // same state: nothing changes
    EXPECT_EQ(led.GetPic().get(), LEDdisabled().get());
    led.Update(0, true);
    EXPECT_EQ(led.GetPic().get(), LEDgreenON().get());
}

TEST(LED, StatesChoosePictures)
{
    struct Case
    {
        qint64 state;
        PictureRef (*picture)();
    };
    // The closing -1 checks the way back from a lit state to the disabled picture.
    const Case cases[] = {{-1, &LEDdisabled}, {0, &LEDgreenON}, {1, &LEDgreenOFF},
                          {20, &LEDredON},    {21, &LEDredOFF}, {-1, &LEDdisabled}};
    LED led;
    LED other;
    for (const Case &c : cases) {
        led.Update(c.state, true);
        other.Update(c.state, true);
        EXPECT_EQ(led.State(), c.state);
        EXPECT_EQ(led.GetPic().get(), c.picture().get()) << c.state;
        EXPECT_EQ(led.GetPic().get(), other.GetPic().get()); // shared by all lamps
    }
}

// Force does not help an unknown state either: after 20, both 7 and a forced 5 keep the red
// picture.
TEST(LED, UnknownStateIsStoredButKeepsPicture)
{
    LED led;
    led.Update(20, false);
    led.Update(7, false);
    EXPECT_EQ(led.State(), 7);
    EXPECT_EQ(led.GetPic().get(), LEDredON().get());
    led.Update(5, true);
    EXPECT_EQ(led.State(), 5);
    EXPECT_EQ(led.GetPic().get(), LEDredON().get());
}

TEST(LED, RepaintsOnlyOnChangeOrForce)
{
    CountingLED led;
    showAndWait(&led);
    // Uses up the paints caused by showing the window, so they are not counted for the first step.
    paintsAfter(led);
    struct Step
    {
        qint64 state;
        bool force;
        bool repaints;
    };
    // Each step builds on the state left by the one before. State 7 has no picture of its own, yet
    // changing to it still repaints.
    const Step steps[] = {{0, false, false}, {1, false, true},  {1, false, false},
                          {1, true, true},   {7, false, true},  {7, false, false},
                          {-1, false, true}, {-1, false, false}};
    for (const Step &s : steps) {
        led.Update(s.state, s.force);
        // Tests for any paint at all, since the number of paint events per update is not fixed.
        EXPECT_EQ(paintsAfter(led) > 0, s.repaints) << s.state << " force " << s.force;
    }
}

TEST(LED, DrawsItsPictureUnscaledAtTopLeft)
{
    LED led;
    // Larger than the 16 x 16 picture, so scaling or centring would show up in the sampled pixels.
    led.resize(24, 24);
    led.Update(0, true);
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    led.render(&image);
    // Brought to the same format as the rendered image, so the pixel values can be compared
    // directly.
    const QImage lamp = LEDgreenON()->representation(0).convertToFormat(image.format());
    EXPECT_EQ(image.pixel(8, 8), lamp.pixel(8, 8));
    EXPECT_EQ(qAlpha(image.pixel(20, 20)), 0); // nothing beyond the 16 x 16 picture
}

TEST(LED, ReleaseComesOnlyForAClaimedPress)
{
    LED led;
    showAndWait(&led);
    QList<QPoint> ups;
    QObject::connect(&led, &LED::MouseUp, [&](int x, int y) { ups.append(QPoint(x, y)); });
    // The handler captures this by reference, so one handler first declines a press and later
    // claims one.
    bool claim = false;
    QList<QPoint> downs;
    led.setMouseDownHandler([&](int x, int y) {
        downs.append(QPoint(x, y));
        return claim;
    });
    QTest::mouseClick(&led, Qt::LeftButton, Qt::NoModifier, QPoint(3, 4));
    EXPECT_TRUE(ups.isEmpty());
    claim = true;
    QTest::mouseClick(&led, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    EXPECT_EQ(downs, (QList<QPoint>{{3, 4}, {5, 6}}));
    EXPECT_EQ(ups, QList<QPoint>{QPoint(5, 6)});
}
