/*
 * Exercises SmartColorWell through hex text, change events, the picker, drags, drops and dimming.
 * Where a gesture would open a real picker or start a real drag, a subclass overrides those two
 * steps, recording each call and answering from fields the test sets beforehand. Recorded events
 * pile up for the life of a well, so an expected count is a running total unless the test has
 * cleared the list. Opening a well rewrites its margin and prompt, which is why gesture tests show
 * it first.
 */
#include "Gesture.h"
#include "controls/SmartColorWell.h"

#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A well whose picker and drag are scripted.
class ScriptedWell : public SmartColorWell
{
public:
    bool confirm = true;
    // Left invalid, the picker hands back the colour it was given.
    QColor pickerAnswer;
    int pickerRuns = 0;
    // Sampled inside the picker call, because the flag is down again by the time the gesture
    // returns.
    bool pickingDuringPicker = false;
    QString pickerPrompt;
    QStringList drags;
    QList<QRect> dragRects;
    QList<QColor> changes;
    // Runs parallel to changes: entry i holds the flag as it stood when change i was emitted, so
    // clear both lists together.
    QList<bool> pickingAtChange;
    QList<QPoint> ups;

    ScriptedWell()
    {
        resize(64, 22);
        connect(this, &SmartColorWell::ColorChange, [this](const QColor &c) {
            changes.append(c);
            pickingAtChange.append(pickingColor);
        });
        connect(this, &SmartColorWell::MouseUp, [this](int x, int y) { ups.append({x, y}); });
    }

    // Calls the handler directly, with no drag entering first. The event does not own the data, so
    // the caller keeps it alive for the call.
    void drop(const QMimeData &data)
    {
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        dropEvent(&event);
    }

protected:
    bool runColorPicker(QColor &colour, const QString &prompt) override
    {
        ++pickerRuns;
        pickingDuringPicker = pickingColor;
        pickerPrompt = prompt;
        // Written even when confirm is false, so a test can play a picker that alters the colour
        // and is then cancelled.
        if (pickerAnswer.isValid())
            colour = pickerAnswer;
        return confirm;
    }
    void startColorDrag(const QString &text, const QRect &rect) override
    {
        // No drag loop runs here, so later mouse moves still reach the well and would show up as a
        // second entry.
        drags.append(text);
        dragRects.append(rect);
    }
};

} // namespace

TEST(SmartColorWell, OpeningSetsMarginAndPrompt)
{
    // A margin of 0 is filled in according to height (22 gives 5, 19 gives 2), a negative one
    // becomes 0, and a positive one is kept.
    const struct
    {
        int height;
        qint64 margin;
        qint64 opened;
    } cases[] = {{22, 0, 5}, {19, 0, 2}, {22, -3, 0}, {22, 7, 7}};
    for (const auto &c : cases) {
        SmartColorWell well;
        well.resize(64, c.height);
        well.Margin = c.margin;
        // Opening overwrites the prompt, so text set before the well is shown is lost.
        well.PickerPromptText = QStringLiteral("Choose");
        showAndWait(&well);
        EXPECT_EQ(well.Margin, c.opened) << c.height << " " << c.margin;
        EXPECT_EQ(well.PickerPromptText, QStringLiteral("Pick a color:"));
        EXPECT_TRUE(well.acceptDrops());
    }
}

TEST(SmartColorWell, ColourAsText)
{
    // Each component takes two upper-case digits, so 10 is written 0A and 0 is written 00.
    const struct
    {
        QColor colour;
        const char *text;
    } cases[] = {{QColor(0, 10, 255), "#000AFF"},
                 {QColor(12, 11, 10), "#0C0B0A"},
                 {QColor(255, 128, 0, 10), "#FF8000"}}; // alpha is never written
    SmartColorWell well;
    for (const auto &c : cases) {
        well.ColorSelected = c.colour;
        EXPECT_EQ(well.getColorAsHexString(), QString::fromLatin1(c.text));
    }
}

TEST(SmartColorWell, ColourFromText)
{
    // Every # is dropped, wherever it stands, and the leading hex digits are read as one number up
    // to the first other character. So #12G4 stops at G and gives 0x12, which lands in blue, while
    // "red" stops at once and gives black.
    const struct
    {
        const char *text;
        QRgb rgb;
    } cases[] = {{"#FF8000", 0xFF8000},  {"FF8000", 0xFF8000}, {"#ff8000", 0xFF8000},
                 {"#FF", 0x0000FF},      {"#", 0x000000},      {"red", 0x000000},
                 {"&hFF8000", 0x000000}, {"#12G4", 0x000012},  {"80#40", 0x008040}};
    for (const auto &c : cases) {
        // A fresh well for each case, since a text equal to the last one is ignored. The odd
        // starting colour proves that a black result was really written.
        SmartColorWell well;
        well.ColorSelected = QColor(1, 2, 3);
        well.setColorFromHexString(QString::fromLatin1(c.text));
        EXPECT_EQ(well.ColorSelected.rgba(), 0xFF000000 | c.rgb) << c.text;
    }
    EXPECT_EQ(SmartColorWell::integer2Color(0x123456).rgb(), QColor(0x12, 0x34, 0x56).rgb());
}

TEST(SmartColorWell, EmptyTextMatchesTheInitialLastText)
{
    SmartColorWell well;
    well.ColorSelected = QColor(1, 2, 3);
    well.setColorFromHexString(QString()); // equals the initial last text: nothing happens
    EXPECT_EQ(well.ColorSelected, QColor(1, 2, 3));
    // The colour stays as it is; the call is here to move the last text off its initial value, so
    // that the empty text after it is applied.
    well.setColorFromHexString(QStringLiteral("#010203"));
    well.setColorFromHexString(QString());
    EXPECT_EQ(well.ColorSelected, QColor(0, 0, 0));
}

TEST(SmartColorWell, ChangeEvents)
{
    ScriptedWell well;
    well.setColor(QColor(0, 0, 0)); // the current colour
    EXPECT_TRUE(well.changes.isEmpty());
    well.setColor(QColor(0, 0, 0, 254)); // differs in alpha only
    EXPECT_EQ(well.changes.size(), 1);

    // The repeated text is ignored, so the two calls add one event, from 1 to 2.
    well.setColorFromHexString(QStringLiteral("#FF8000"));
    well.setColorFromHexString(QStringLiteral("#FF8000"));
    EXPECT_EQ(well.changes.size(), 2);
    well.setColor(QColor(1, 1, 1));
    well.setColorFromHexString(QStringLiteral("#FF8000")); // applied again after setColor
    EXPECT_EQ(well.changes.size(), 4);
    // Same red, green and blue as the text, but alpha 254. The text yields an opaque colour, so
    // both calls report and the count goes from 4 to 6.
    well.setColor(QColor(0xFF, 0x80, 0x00, 254));
    well.setColorFromHexString(QStringLiteral("#FF8000"));
    EXPECT_EQ(well.changes.size(), 6);
    EXPECT_EQ(well.changes.last(), QColor(0xFF, 0x80, 0x00));

    well.ColorSelected = QColor(9, 9, 9); // written directly: the last text stays
    well.setColorFromHexString(QStringLiteral("#FF8000"));
    EXPECT_EQ(well.ColorSelected, QColor(9, 9, 9));
    EXPECT_EQ(well.changes.size(), 6);
}

TEST(SmartColorWell, ClickOpensPicker)
{
    ScriptedWell well;
    showAndWait(&well);
    well.setColor(QColor(10, 20, 30));
    well.changes.clear();
    well.pickingAtChange.clear();
    playGesture(&well, "press release-in");
    EXPECT_EQ(well.pickerRuns, 1);
    EXPECT_TRUE(well.pickingDuringPicker);
    EXPECT_EQ(well.pickerPrompt, QStringLiteral("Pick a color:"));
    EXPECT_FALSE(well.pickingColor);
    ASSERT_EQ(well.changes.size(), 1); // confirmed unchanged colour still reports
    EXPECT_EQ(well.changes.first(), QColor(10, 20, 30));
    // The flag must be lowered before ColorChange is emitted, so a handler sees the picking as
    // finished.
    EXPECT_EQ(well.pickingAtChange, QList<bool>{false});
    EXPECT_EQ(well.ups.size(), 1);
    EXPECT_FALSE(well.pressedLook());

    well.confirm = false;
    well.pickerAnswer = QColor(200, 0, 0);
    playGesture(&well, "press release-in");
    EXPECT_EQ(well.changes.size(), 1);                // cancelled: no event
    EXPECT_EQ(well.ColorSelected, QColor(200, 0, 0)); // but the colour as the picker left it

    well.confirm = true;
    well.pickerAnswer = QColor(1, 2, 3);
    // Makes #010203 the last text and the picker's answer the same colour. Writing ColorSelected
    // directly leaves the last text alone, so if the text is applied again below, the confirmed
    // picker must have cleared it.
    well.setColorFromHexString(QStringLiteral("#010203"));
    playGesture(&well, "press release-in");
    well.changes.clear();
    well.ColorSelected = QColor(5, 5, 5);
    well.setColorFromHexString(
        QStringLiteral("#010203")); // the confirmed picker reset the last text
    EXPECT_EQ(well.changes.size(), 1);
}

TEST(SmartColorWell, DragNeedsPermissionAndMoreThanThreePoints)
{
    struct Case
    {
        const char *name;
        bool enableDrag;
        Qt::KeyboardModifiers keys;
        QPoint press;
        QList<QPoint> moves;
        int drags;
    };
    // The axes are measured separately: a move of 3 by 3 starts no drag although its diagonal is
    // over 4, while 4 along one axis does. Control or Alt permits a drag with EnableColorDrag off.
    // A press at x = 2 lies within the margin of 5, so it cannot drag but still opens the picker.
    const Case cases[] = {
        {"drag off, no keys", false, Qt::NoModifier, {20, 11}, {{30, 11}}, 0},
        {"exactly three", true, Qt::NoModifier, {20, 11}, {{23, 14}}, 0},
        {"four in one axis", true, Qt::NoModifier, {20, 11}, {{24, 11}}, 1},
        {"later moves do nothing", true, Qt::NoModifier, {20, 11}, {{20, 16}, {40, 20}}, 1},
        {"control held", false, Qt::ControlModifier, {20, 11}, {{20, 6}}, 1},
        {"alt held", false, Qt::AltModifier, {20, 11}, {{15, 11}}, 1},
        {"press in the margin", true, Qt::NoModifier, {2, 11}, {{12, 11}}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto *well = new ScriptedWell;
        well->setParent(&window);
        well->EnableColorDrag = c.enableDrag;
        well->ColorSelected = QColor(0x12, 0xAB, 0xEF);
        // Offset from the window's corner so that window and well coordinates differ in the
        // rectangle check.
        well->move(100, 50);
        showAndWait(&window);
        QTest::mousePress(well, Qt::LeftButton, c.keys, c.press);
        for (QPoint p : c.moves)
            QTest::mouseMove(well, p);
        QTest::mouseRelease(well, Qt::LeftButton, c.keys, c.moves.last());
        EXPECT_EQ(well->drags.size(), c.drags);
        EXPECT_EQ(well->pickerRuns, c.drags ? 0 : 1); // a drag opens no picker
        if (c.drags) {
            EXPECT_EQ(well->drags.first(), QStringLiteral("#12ABEF"));
            // the 12 x 12 square around the pointer, in window coordinates
            const QPoint at = c.moves.first();
            // A move to (24, 11) gives a left edge of 100 + 24 - 6 = 118 and a top of 50 + 11 - 6
            // = 55.
            EXPECT_EQ(well->dragRects.first(), QRect(100 + at.x() - 6, 50 + at.y() - 6, 12, 12));
        }
    }
}

TEST(SmartColorWell, PressedLookFollowsPointerWithoutDrag)
{
    ScriptedWell well;
    showAndWait(&well);
    playGesture(&well, "press");
    EXPECT_TRUE(well.pressedLook());
    playGesture(&well, "out");
    EXPECT_FALSE(well.pressedLook());
    playGesture(&well, "in");
    EXPECT_TRUE(well.pressedLook());
    // Where the button is released decides whether the picker opens, but MouseUp is emitted for an
    // outside release too.
    playGesture(&well, "release-out");
    EXPECT_FALSE(well.pressedLook());
    EXPECT_EQ(well.pickerRuns, 0); // a release outside opens nothing
    EXPECT_EQ(well.ups.size(), 1);
}

TEST(SmartColorWell, IgnoredPresses)
{
    ScriptedWell well;
    showAndWait(&well);
    int downs = 0;
    // Returning true claims the press: the well then shows no pressed look, opens no picker and
    // emits no MouseUp.
    well.setMouseDownHandler([&](int, int) {
        ++downs;
        return true;
    });
    playGesture(&well, "press");
    EXPECT_FALSE(well.pressedLook());
    playGesture(&well, "release-in");
    EXPECT_EQ(well.pickerRuns, 0);
    EXPECT_TRUE(well.ups.isEmpty());
    EXPECT_EQ(downs, 1);

    well.pickingColor = true; // a picker is open: not even MouseDown
    playGesture(&well, "press release-in");
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(well.pickerRuns, 0);
}

TEST(SmartColorWell, DroppedTextSetsTheColour)
{
    ScriptedWell well;
    showAndWait(&well);
    QMimeData data;
    data.setText(QStringLiteral("#00FF7F"));
    well.drop(data);
    EXPECT_EQ(well.ColorSelected, QColor(0, 255, 127));
    EXPECT_EQ(well.changes.size(), 1);
    // Data without text must be skipped, not taken as an empty text, which would turn the colour
    // black.
    QMimeData empty;
    well.drop(empty);
    EXPECT_EQ(well.ColorSelected, QColor(0, 255, 127));
}

TEST(SmartColorWell, Dimming)
{
    QWidget window;
    auto *panel = new QWidget(&window);
    auto *well = new SmartColorWell(panel);
    well->resize(64, 22);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_FALSE(well->isDimmed());
    // Disabling the parent disables the well through Qt's inheritance; further down the well is
    // disabled by itself.
    panel->setEnabled(false);
    EXPECT_TRUE(well->isDimmed());
    well->pickingColor = true; // a picking well is never dimmed
    EXPECT_FALSE(well->isDimmed());
    well->pickingColor = false;
    panel->setEnabled(true);
    well->setEnabled(false);
    EXPECT_TRUE(well->isDimmed());

    // faded frame, unfaded swatch in the active window; the swatch fades too with AlsoDimColor
    well->ColorSelected = QColor(200, 0, 0);
    // Painting onto a transparent image makes the alpha of a pixel show how strongly it was drawn:
    // 255 is full, about 127 is half faded.
    auto alphaAt = [&](QPoint p) {
        QImage image(well->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        well->render(&image);
        return qAlpha(image.pixel(p));
    };
    // x = 1 falls on the frame and x = 32, the middle of the 64 wide well, on the swatch.
    EXPECT_NEAR(alphaAt(QPoint(1, 11)), 127, 2);
    EXPECT_EQ(alphaAt(QPoint(32, 11)), 255);
    well->AlsoDimColor = true;
    EXPECT_NEAR(alphaAt(QPoint(32, 11)), 127, 2);
}
