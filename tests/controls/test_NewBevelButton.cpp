/*
 * Checks a button that can push, toggle, stick or open a menu. Most tests play a mouse gesture and
 * then compare the number of Action signals with the button's Value. A press first goes to the
 * window's MouseDown handler, which may claim it; otherwise it opens the menu if there is one, or
 * starts a click. Because an open menu holds up the press call, menu answers are put on a timer
 * beforehand. The last tests cover the arrow, caption layout and fill.
 */
#include "Gesture.h"
#include "controls/NewBevelButton.h"
#include "controls/PopupArrow.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A shown button that counts its Action signals and notes the Value seen inside each one, since
// Value may change again right after the signal.
struct Bevel
{
    NewBevelButton button;
    int actions = 0;
    QList<bool> valuesInAction;

    explicit Bevel(qint64 style = 0, bool actionOnPress = false, int menuStyle = 0)
    {
        button.resize(60, 22);
        button.setButtonStyle(style);
        button.ActionOnPress = actionOnPress;
        button.setMenuStyle(menuStyle);
        QObject::connect(&button, &NewBevelButton::Action, [this] {
            ++actions;
            valuesInAction.append(button.Value());
        });
        // Comes last because the arrow's visibility is settled when the button opens, so the menu
        // style has to be set by then.
        showAndWait(&button);
    }
};

// Answers the pop-up menu that the next press opens: picks entry `index`, or closes it (-1).
void answerMenu(NewBevelButton &button, int index)
{
    // Must be called before the press, which does not return until the menu has closed; the timer
    // fires while the menu is waiting. The menu is fetched only then, so entries added by the
    // MouseDown handler are already there. The button is held by reference and has to live until
    // the timer fires.
    QTimer::singleShot(50, [&button, index] {
        QMenu *menu = button.Menu();
        if (index < 0) {
            menu->close();
            return;
        }
        // Return triggers the active entry, so the wanted one is made active first.
        menu->setActiveAction(menu->actions().at(index));
        QTest::keyClick(menu, Qt::Key_Return);
    });
}

int fillAlpha(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Leaves out the window background, which would otherwise mix into the alpha of the button's
    // own fill.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return qAlpha(image.pixel(widget.width() / 2, widget.height() / 2));
}

} // namespace

// Style 0 springs back, 1 flips with each click and 2 stays down; 5 behaves like 0. Releasing
// outside cancels the click and restores the earlier Value, so a sticky button that was down stays
// down. With action on press the signal has already gone out, so a release outside cancels
// nothing: a toggle stays on after "press out release-out". A push button set down through Value
// is still down after two clicks.
TEST(NewBevelButton, ClickStateMachine)
{
    struct Case
    {
        const char *name;
        qint64 style;
        bool actionOnPress;
        int preset; // -1 none, else Value set before the gesture
        const char *steps;
        int actions;
        bool value;
    };
    const Case cases[] = {
        {"push click", 0, false, -1, "press release-in", 1, false},
        {"push released outside", 0, false, -1, "press out release-out", 0, false},
        {"push back in", 0, false, -1, "press out in release-in", 1, false},
        {"push held down by Value", 0, false, 1, "press release-in press release-in", 2, true},
        {"toggle click", 1, false, -1, "press release-in", 1, true},
        {"toggle two clicks", 1, false, -1, "press release-in press release-in", 2, false},
        {"toggle released outside", 1, false, -1, "press out release-out", 0, false},
        {"sticky clicks", 2, false, -1, "press release-in press release-in", 2, true},
        {"sticky down, released outside", 2, false, 1, "press out release-out", 0, false},
        {"sticky down, out then click", 2, false, 1, "press out release-out press release-in", 1,
         true},
        {"on press, push", 0, true, -1, "press out release-out", 1, false},
        {"on press, toggle", 1, true, -1, "press out release-out", 1, true},
        {"other style", 5, false, -1, "press release-in", 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new button for each row, so no Value or count carries over.
        Bevel b(c.style, c.actionOnPress);
        if (c.preset >= 0)
            b.button.setValue(c.preset == 1);
        playGesture(&b.button, QString::fromLatin1(c.steps));
        EXPECT_EQ(b.actions, c.actions);
        EXPECT_EQ(b.button.Value(), c.value);
    }
}

// While the button is held, Value follows the pointer: true inside, false outside. On release,
// Action is raised before the button springs back, so a handler reads true although Value is false
// afterwards.
TEST(NewBevelButton, DraggingShowsAndHidesThePressedLook)
{
    Bevel b;
    playGesture(&b.button, "press");
    EXPECT_TRUE(b.button.Value());
    playGesture(&b.button, "out");
    EXPECT_FALSE(b.button.Value());
    EXPECT_FALSE(b.button.mouseIsOver());
    playGesture(&b.button, "in");
    EXPECT_TRUE(b.button.Value());
    playGesture(&b.button, "release-in");
    EXPECT_EQ(b.valuesInAction, QList<bool>{true});
    EXPECT_FALSE(b.button.Value());
}

TEST(NewBevelButton, ActionOnPressSeesThePressedState)
{
    Bevel b(0, true);
    playGesture(&b.button, "press");
    EXPECT_EQ(b.valuesInAction, QList<bool>{true});
    playGesture(&b.button, "out");
    EXPECT_TRUE(b.button.Value()); // drags change nothing
    playGesture(&b.button, "release-out");
    EXPECT_FALSE(b.button.Value());
    EXPECT_EQ(b.actions, 1);
}

// The button has a menu, but a claimed press neither opens it nor changes Value. The release is
// then reported in the button's own coordinates even outside it: 60 + 10 and 22 + 10 give (70,
// 32).
TEST(NewBevelButton, ClaimedPressGoesToTheWindow)
{
    Bevel b(0, false, 1);
    QList<QPoint> ups;
    b.button.setMouseDownHandler([](int, int) { return true; });
    QObject::connect(&b.button, &NewBevelButton::MouseUp,
                     [&](int x, int y) { ups.append(QPoint(x, y)); });
    playGesture(&b.button, "press");
    EXPECT_FALSE(b.button.Value());
    EXPECT_FALSE(b.button.mMenuOpen);
    playGesture(&b.button, "out release-out");
    EXPECT_EQ(b.actions, 0);
    EXPECT_EQ(ups, QList<QPoint>{QPoint(70, 32)});
}

TEST(NewBevelButton, MenuButtonOffersItsMenu)
{
    Bevel b(0, false, 1);
    QList<QAction *> chosen;
    QObject::connect(&b.button, &NewBevelButton::MenuSelected,
                     [&](QAction *item) { chosen.append(item); });
    // The window refills the menu in its MouseDown handler, which runs first.
    b.button.setMouseDownHandler([&b](int, int) {
        // Clearing deletes the entries the menu owns, so pointers kept in `chosen` are good only
        // until the next press.
        b.button.Menu()->clear();
        b.button.Menu()->addAction(QStringLiteral("first"));
        b.button.Menu()->addAction(QStringLiteral("second"));
        return false;
    });
    bool openDuringMenu = false;
    // Fires at 20 ms, before the answer at 50 ms, so it reads the flag while the menu is still up.
    QTimer::singleShot(20, [&] { openDuringMenu = b.button.mMenuOpen; });
    answerMenu(b.button, 1);
    playGesture(&b.button, "press");
    // Stops the test if nothing was chosen, because the next line reads the first element.
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first()->text(), QStringLiteral("second"));
    EXPECT_TRUE(openDuringMenu);
    EXPECT_FALSE(b.button.mMenuOpen);
    playGesture(&b.button, "release-in"); // the press belonged to the menu
    EXPECT_EQ(b.actions, 0);
}

// Closing the menu uses up the press as well: the release that follows raises no Action and leaves
// Value false.
TEST(NewBevelButton, MenuClosedWithoutChoiceRaisesNothing)
{
    Bevel b(0, false, 2);
    b.button.Menu()->addAction(QStringLiteral("only"));
    int selections = 0;
    QObject::connect(&b.button, &NewBevelButton::MenuSelected, [&] { ++selections; });
    answerMenu(b.button, -1);
    playGesture(&b.button, "press release-in");
    EXPECT_EQ(selections, 0);
    EXPECT_EQ(b.actions, 0);
    EXPECT_FALSE(b.button.mMenuOpen);
    EXPECT_FALSE(b.button.Value());
}

TEST(NewBevelButton, MenuReferenceIsShared)
{
    NewBevelButton button;
    QMenu *first = button.Menu();
    ASSERT_TRUE(first);
    QMenu other;
    button.setMenu(&other);
    EXPECT_EQ(button.Menu(), &other);
    // Besides checking that null is accepted, this detaches `other`, which is declared later and
    // so destroyed before the button.
    button.setMenu(nullptr);
    EXPECT_EQ(button.Menu(), nullptr);
}

// Style 1 gives direction 3 and style 2 gives 0. After opening, a new style changes hasMenu at
// once, while the arrow stays shown or hidden as it was.
TEST(NewBevelButton, ArrowFollowsMenuStyleAtOpeningOnly)
{
    struct Case
    {
        qint64 style;
        bool hasMenu;
        qint64 direction;
    };
    for (const Case &c : {Case{0, false, 0}, Case{1, true, 3}, Case{2, true, 0}}) {
        NewBevelButton button;
        button.setMenuStyle(c.style);
        EXPECT_EQ(button.hasMenu(), c.hasMenu);
        EXPECT_EQ(button.mPopupArrow()->direction(), c.direction);
        showAndWait(&button);
        EXPECT_EQ(button.mPopupArrow()->isVisible(), c.hasMenu);
        button.setMenuStyle(c.hasMenu ? 0 : 1);
        EXPECT_EQ(button.hasMenu(), !c.hasMenu);
        EXPECT_EQ(button.mPopupArrow()->isVisible(), c.hasMenu); // visibility stays
    }
    NewBevelButton button;
    button.setMenuStyle(1);
    // hasMenu stays true because of the earlier style 1; code 9 replaces only the number that
    // MenuStyle returns.
    button.setMenuStyle(9); // other codes are stored only
    EXPECT_EQ(button.MenuStyle(), 9);
    EXPECT_TRUE(button.hasMenu());
}

TEST(NewBevelButton, OpeningPlacesArrowAndCentresCaption)
{
    struct Case
    {
        int height;
        int labelTop;
    };
    // The tops match (height - 20) / 2 rounded down: 22 and 23 both give 1, and 26 gives 3. The
    // arrow's 10 x 10 square sits in the bottom-right corner, so its left edge is 50 - 10 = 40.
    for (const Case &c : {Case{22, 1}, Case{23, 1}, Case{26, 3}}) {
        NewBevelButton button;
        button.resize(50, c.height);
        int opens = 0;
        QObject::connect(&button, &NewBevelButton::Open, [&] { ++opens; });
        showAndWait(&button);
        EXPECT_EQ(button.mLabel()->y(), c.labelTop) << c.height;
        EXPECT_EQ(button.mPopupArrow()->geometry(), QRect(40, c.height - 10, 10, 10));
        EXPECT_EQ(opens, 1);
    }
}

// Codes 3 and 7 both centre the caption, and the code is returned exactly as it was set.
TEST(NewBevelButton, CaptionAndAlignment)
{
    NewBevelButton button;
    button.setCaption(QStringLiteral("Add..."));
    EXPECT_EQ(button.mLabel()->text(), QStringLiteral("Add..."));
    const struct
    {
        qint64 code;
        Qt::Alignment horizontal;
    } cases[] = {
        {0, Qt::AlignLeft}, {1, Qt::AlignRight}, {3, Qt::AlignHCenter}, {7, Qt::AlignHCenter}};
    for (const auto &c : cases) {
        button.setCaptionAlignment(c.code);
        EXPECT_EQ(button.CaptionAlignment(), c.code);
        // The mask drops the vertical part of the alignment, which is not under test here.
        EXPECT_EQ(button.mLabel()->alignment() & Qt::AlignHorizontal_Mask, c.horizontal) << c.code;
    }
}

// A pressed button and one with its menu open share the same strong fill. The flag is still set
// when the button is disabled, so the final value of 10 shows that the disabled look takes
// precedence. The tolerance of 1 allows for rounding in the blend.
TEST(NewBevelButton, FillOpacityShowsState)
{
    NewBevelButton button;
    button.resize(40, 22);
    EXPECT_NEAR(fillAlpha(button), 32, 1);
    button.setValue(true);
    EXPECT_NEAR(fillAlpha(button), 176, 1);
    button.setValue(false);
    button.mMenuOpen = true;
    EXPECT_NEAR(fillAlpha(button), 176, 1);
    button.setEnabled(false);
    EXPECT_NEAR(fillAlpha(button), 10, 1);
}
