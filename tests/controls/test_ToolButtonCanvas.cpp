/*
 * Exercises the tool-button widget in two layers: the derivation of its icons, then the live
 * widget under scripted mouse gestures. The icon tests feed small grey images to CreateIcon and
 * read alpha and colour back pixel by pixel. Many widget tests use Button, which opens a canvas
 * and notes Value during each Action, so what a listener sees can be told apart from what remains
 * afterwards. The palette belongs to the whole application, so the test that changes it does so
 * through a guard that puts it back.
 */
#include "Gesture.h"
#include "common/AppPictures.h"
#include "controls/ToolButtonCanvas.h"

#include <QApplication>
#include <QPalette>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Puts level i at x = i in the top row of every representation and leaves the rest white. The
// levels must fit the narrowest size, so at most eight with the default, and repSizes must not be
// empty because its first entry becomes the picture's own size.
PictureRef greySource(const QList<int> &levels, QList<QSize> repSizes = {QSize(8, 8)})
{
    QList<QImage> reps;
    for (QSize size : repSizes) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int i = 0; i < levels.size(); ++i)
            image.setPixel(i, 0, qRgb(levels[i], levels[i], levels[i]));
        reps.append(image);
    }
    return std::make_shared<const Picture>(repSizes.first(), reps);
}

// Switches the application palette to a dark or light one for a test.
class Appearance
{
public:
    explicit Appearance(bool dark)
        : mOld(QApplication::palette())
    {
        QPalette palette = mOld;
        // Starting from a copy of the old palette leaves the other roles alone. The Window colour
        // is the one thing that differs between the two appearances, so the expected looks rest on
        // it.
        palette.setColor(QPalette::Window, dark ? QColor(40, 40, 40) : QColor(236, 236, 236));
        QApplication::setPalette(palette);
    }
    ~Appearance() { QApplication::setPalette(mOld); }

private:
    QPalette mOld;
};

// An opened canvas with its Action signal recorded. The slot captures this, so a Button has to
// stay where it was built.
struct Button
{
    ToolButtonCanvas canvas;
    int actions = 0;
    // Value as read from inside the signal, one entry per Action. It can differ from Value after
    // the gesture, since a push button drops back once Action has returned.
    QList<bool> valuesInAction;

    explicit Button(qint64 type, bool actionOnPress = false)
    {
        // The size matters to the gesture tests: the point outside that they expect is worked out
        // from 30 by 54.
        canvas.resize(30, 54);
        canvas.Mask = quick_menu();
        canvas.ButtonType = type;
        canvas.ActionOnPress = actionOnPress;
        // Connected before the canvas is shown, so an Action raised by opening would be counted
        // too and upset the expected totals.
        QObject::connect(&canvas, &ToolButtonCanvas::Action, [this] {
            ++actions;
            valuesInAction.append(canvas.Value());
        });
        showAndWait(&canvas);
    }
};

} // namespace

// Each look adds a fixed offset to the source level and stops at 255, which gives the
// transparency. Released looks are therefore faded and pressed ones keep the source's full depth.
TEST(ToolButtonCanvasIcon, LevelsFollowTheOffsetOfEachLook)
{
    struct Case
    {
        bool dark;
        bool pressed;
        QRgb colour;
        QList<int> sourceLevels;
        QList<int> maskLevels; // 0 opaque, 255 transparent
    };
    // Released in light adds 108: 0 gives 108, 100 gives 208, 147 just reaches 255 and 200 is held
    // there. Released in dark adds 80, so 174 gives 254 and is still faintly visible while 175
    // vanishes. Pressed adds nothing in either appearance.
    const Case cases[] = {
        {false, false, 0x000000, {0, 100, 147, 200}, {108, 208, 255, 255}},
        {true, false, 0xFFFFFF, {0, 94, 174, 175, 255}, {80, 174, 254, 255, 255}},
        {true, true, 0xFFFFFF, {0, 128, 255}, {0, 128, 255}},
        {false, true, 0x000000, {0, 128, 255}, {0, 128, 255}},
    };
    for (const Case &c : cases) {
        const PictureRef icon =
            ToolButtonCanvas::CreateIcon(greySource(c.sourceLevels), c.dark, c.pressed);
        ASSERT_TRUE(icon);
        const QImage image = icon->representation(0);
        for (int i = 0; i < c.sourceLevels.size(); ++i) {
            const QRgb pixel = image.pixel(i, 0);
            EXPECT_EQ(255 - qAlpha(pixel), c.maskLevels[i])
                << "dark " << c.dark << " pressed " << c.pressed << " level " << c.sourceLevels[i];
            // The colour is compared only where something shows, because a fully transparent pixel
            // has no visible colour to hold to.
            if (qAlpha(pixel) > 0) {
                EXPECT_EQ(pixel & 0xFFFFFF, c.colour);
            }
        }
    }
}

// Two sizes go in and two must come out in the same order, with the first still giving the
// picture's nominal size.
TEST(ToolButtonCanvasIcon, KeepsRepresentationsAndLeavesSourceAlone)
{
    const PictureRef source = greySource({0}, {QSize(24, 24), QSize(48, 48)});
    // Kept for a comparison by content after the call, which would reveal pixels changed in the
    // source.
    const QImage before = source->representation(1);
    const PictureRef icon = ToolButtonCanvas::CreateIcon(source, false, true);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size(), QSize(24, 24));
    ASSERT_EQ(icon->representationCount(), 2);
    EXPECT_EQ(icon->representation(0).size(), QSize(24, 24));
    EXPECT_EQ(icon->representation(1).size(), QSize(48, 48));
    EXPECT_EQ(source->representation(1), before);
    // Two calls with the same arguments give separate objects, so nothing may rely on pointer
    // equality between icons.
    EXPECT_NE(icon.get(), ToolButtonCanvas::CreateIcon(source, false, true).get());
    EXPECT_FALSE(ToolButtonCanvas::CreateIcon(nullptr, true, true));
}

// Runs each gesture on a new Button, so no state leaks between rows. Types 0, 1 and 2 are the
// push, toggle and latching rows; type 3 shows that another number neither acts nor changes Value.
TEST(ToolButtonCanvas, ClickStateMachine)
{
    struct Case
    {
        const char *name;
        qint64 type;
        bool actionOnPress;
        int preset; // -1 none, else Value set after opening
        // Gesture words separated by spaces and played from left to right; in and out say where
        // the pointer is.
        const char *steps;
        int actions;
        bool value;
    };
    const Case cases[] = {
        {"push click", 0, false, -1, "press release-in", 1, false},
        {"push released outside", 0, false, -1, "press out release-out", 0, false},
        {"push out and back in", 0, false, -1, "press out in release-in", 1, false},
        {"push already down", 0, false, 1, "press release-in", 0, true},
        {"toggle one click", 1, false, -1, "press release-in", 1, true},
        {"toggle two clicks", 1, false, -1, "press release-in press release-in", 2, false},
        {"toggle released outside", 1, false, -1, "press out release-out", 0, false},
        {"latching one click", 2, false, -1, "press release-in", 1, true},
        {"latching two clicks", 2, false, -1, "press release-in press release-in", 1, true},
        {"on press, push", 0, true, -1, "press out release-out", 1, false},
        {"on press, toggle", 1, true, -1, "press out release-out", 1, true},
        {"other type", 3, false, -1, "press release-in", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Button b(c.type, c.actionOnPress);
        // This has to come after the constructor, since opening resets Value and would wipe an
        // earlier preset. With the push button already down, the click raises no Action and leaves
        // Value true.
        if (c.preset >= 0)
            b.canvas.setValue(c.preset == 1);
        playGesture(&b.canvas, QString::fromLatin1(c.steps));
        EXPECT_EQ(b.actions, c.actions);
        EXPECT_EQ(b.canvas.Value(), c.value);
    }
}

// For a push button Value doubles as the pressed look: true while the held pointer is inside,
// false once it leaves, and true again on return.
TEST(ToolButtonCanvas, PressLookFollowsThePointer)
{
    Button b(0);
    playGesture(&b.canvas, "press");
    EXPECT_TRUE(b.canvas.Value());
    playGesture(&b.canvas, "out");
    EXPECT_FALSE(b.canvas.Value());
    EXPECT_FALSE(b.canvas.mouseIsOver());
    playGesture(&b.canvas, "in");
    EXPECT_TRUE(b.canvas.Value());
    EXPECT_TRUE(b.canvas.mouseIsOver());
    playGesture(&b.canvas, "release-in");
    EXPECT_EQ(b.valuesInAction, QList<bool>{true}); // Action while it still looks pressed
    EXPECT_FALSE(b.canvas.Value());
}

// With ActionOnPress the toggle has settled by the time the button goes down. Leaving and
// releasing outside neither undoes the change nor raises a second Action.
TEST(ToolButtonCanvas, ActionOnPressComesAtThePressAndDragsChangeNothing)
{
    Button b(1, true);
    playGesture(&b.canvas, "press");
    EXPECT_EQ(b.actions, 1);
    EXPECT_EQ(b.valuesInAction, QList<bool>{true});
    playGesture(&b.canvas, "out");
    EXPECT_TRUE(b.canvas.Value());
    playGesture(&b.canvas, "release-out");
    EXPECT_EQ(b.actions, 1);
    EXPECT_TRUE(b.canvas.Value());
}

TEST(ToolButtonCanvas, ToggleReadsNewValueInsideAction)
{
    Button b(1);
    playGesture(&b.canvas, "press release-in press release-in");
    // The inner parentheses keep the preprocessor from splitting the macro argument at the comma
    // between the braces.
    EXPECT_EQ(b.valuesInAction, (QList<bool>{true, false}));
}

// A listener that writes Value does not have the last word on a toggle. The click shows true, the
// slot sets true again, and the rest of the release then turns it to false.
TEST(ToolButtonCanvas, ValueSetInsideActionIsFollowedByTheRelease)
{
    for (qint64 type : {1, 2}) {
        Button b(type);
        QObject::connect(&b.canvas, &ToolButtonCanvas::Action, [&] { b.canvas.setValue(true); });
        playGesture(&b.canvas, "press release-in");
        // toggle: the release flips what was set; latching: ends on
        EXPECT_EQ(b.canvas.Value(), type == 2) << type;
    }
}

// A handler that returns true takes the press over: the canvas neither looks pressed nor raises
// Action, and the later release is reported through MouseUp instead.
TEST(ToolButtonCanvas, ClaimedPressGoesToTheWindow)
{
    Button b(0);
    QList<QPoint> ups;
    b.canvas.setMouseDownHandler([](int, int) { return true; });
    QObject::connect(&b.canvas, &ToolButtonCanvas::MouseUp,
                     [&](int x, int y) { ups.append(QPoint(x, y)); });
    playGesture(&b.canvas, "press");
    EXPECT_FALSE(b.canvas.Value());
    playGesture(&b.canvas, "out release-out");
    EXPECT_EQ(b.actions, 0);
    EXPECT_FALSE(b.canvas.Value());
    // The release is reported once, at ten beyond the 30 by 54 size in both directions, so
    // coordinates outside the canvas arrive unclamped.
    EXPECT_EQ(ups, QList<QPoint>{QPoint(40, 64)});
}

// Before it is shown the canvas holds a Value but is not activated and has no picture. Opening
// discards that Value, activates the canvas and raises Open once.
TEST(ToolButtonCanvas, OpeningResetsValueAndActivates)
{
    ToolButtonCanvas canvas;
    canvas.Mask = quick_menu();
    canvas.setValue(true);
    EXPECT_FALSE(canvas.isActivated());
    EXPECT_FALSE(canvas.currentPicture());
    int opens = 0;
    QObject::connect(&canvas, &ToolButtonCanvas::Open, [&] { ++opens; });
    showAndWait(&canvas);
    EXPECT_FALSE(canvas.Value());
    EXPECT_TRUE(canvas.isActivated());
    EXPECT_TRUE(canvas.currentPicture());
    EXPECT_EQ(opens, 1);
}

TEST(ToolButtonCanvas, PushNeedsAnEnabledButtonAndParent)
{
    QWidget parent;
    // Owned by its parent, which deletes it when the test ends.
    auto *canvas = new ToolButtonCanvas(&parent);
    canvas->Mask = quick_menu();
    int actions = 0;
    QObject::connect(canvas, &ToolButtonCanvas::Action, [&] { ++actions; });
    showAndWait(&parent);
    // Qt disables children along with their parent, so the canvas need not be disabled itself for
    // Push to do nothing.
    parent.setEnabled(false);
    canvas->Push();
    EXPECT_EQ(actions, 0);
    parent.setEnabled(true);
    canvas->Push();
    EXPECT_EQ(actions, 1);
    EXPECT_FALSE(canvas->Value());
    canvas->Deactivate(); // Push does not look at activation
    canvas->Push();
    EXPECT_EQ(actions, 2);
}

// The two expected alphas for released looks follow from the offsets: 255 - 108 = 147 in light and
// 255 - 80 = 175 in dark. Full alpha means the pressed look.
TEST(ToolButtonCanvas, PictureFollowsStateAndAppearance)
{
    // one black pixel: its alpha tells the look, its colour the appearance
    Button b(0);
    b.canvas.Mask = greySource({0});
    // The canvas is already open with another mask, so it is initialized again before its pictures
    // are read.
    b.canvas.Initialize();
    // Asks for the current picture on every call, so a change of palette or state shows without
    // another Initialize.
    auto pixel = [&] { return b.canvas.currentPicture()->representation(0).pixel(0, 0); };
    {
        Appearance light(false);
        EXPECT_EQ(pixel(), qRgba(0, 0, 0, 147));
        b.canvas.setValue(true);
        EXPECT_EQ(pixel(), qRgba(0, 0, 0, 255));
        b.canvas.Deactivate(); // disabled looks are the released ones
        EXPECT_EQ(pixel(), qRgba(0, 0, 0, 147));
    }
    // The light guard has ended by now and restored the palette. Value is still true from above,
    // but the canvas is deactivated, hence the released alpha.
    Appearance dark(true);
    EXPECT_EQ(pixel(), qRgba(255, 255, 255, 175));
    // Activating brings the pressed look back without setting Value again, so deactivation had
    // only hidden it.
    b.canvas.Activate();
    EXPECT_EQ(pixel(), qRgba(255, 255, 255, 255));
    b.canvas.setEnabled(false);
    EXPECT_EQ(pixel(), qRgba(255, 255, 255, 175));
}

// A canvas with no mask must still open and take a click; it simply has no picture and does not
// count the pointer as over it.
TEST(ToolButtonCanvas, WithoutMaskThereAreNoPictures)
{
    ToolButtonCanvas canvas;
    showAndWait(&canvas);
    EXPECT_FALSE(canvas.currentPicture());
    QTest::mousePress(&canvas, Qt::LeftButton);
    QTest::mouseRelease(&canvas, Qt::LeftButton);
    EXPECT_FALSE(canvas.mouseIsOver());
}
