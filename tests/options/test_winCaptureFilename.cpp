#include "DialogLog.h"
#include "Gone.h"
#include "StandInOwner.h"
#include "TerminalFactory.h"

#include "options/winCaptureFilename.h"
#include "terminal/window/WindowOptionsHost.h"
#include "terminal/window/winTerm.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

class CaptureFilename : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = factory.open();
        window->dialogMemory().setCustomCaptureName(
            "Brenvale Capture (Modem) 2026-01-02 03-04-05-006.txt");
    }

    winCaptureFilename *open()
    {
        auto *dialog = new winCaptureFilename(&window->optionsHost());
        dialog->open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        return dialog;
    }

    TerminalFactory factory;
    winTerm *window = nullptr;
};

TEST_F(CaptureFilename, TitleFollowsTheTerminalsTitle)
{
    const struct
    {
        QString terminal, dialog;
    } cases[] = {
        {"Modem.BrenvaleSettings *", "Autocapture Filename (Modem.BrenvaleSettings)"},
        {"*Modem ", "Autocapture Filename (Modem)"},
        {" * * ", "Autocapture Filename ()"},
        {"My Port", "Autocapture Filename (My Port)"},
    };
    for (const auto &c : cases) {
        // Stars and outer blanks drop out of the title, while an extension or an inner blank
        // stays. For " * * " nothing is left, and the dialog still shows the empty parentheses.
        window->setWindowTitle(c.terminal);
        QPointer<winCaptureFilename> dialog = open();
        EXPECT_EQ(dialog->windowTitle(), c.dialog);
        dialog->btnOK_Action();
    }
    // An owner of Kind::Other gets the bare title, even though it has a name that could have been
    // the suffix.
    StandInOwner other(DialogOwner::Kind::Other, "ignored");
    other.captureName = "ignored.txt";
    QPointer<winCaptureFilename> dialog = new winCaptureFilename(&other);
    EXPECT_EQ(dialog->windowTitle(), "Autocapture Filename");
    dialog->btnOK_Action();
}

TEST_F(CaptureFilename, OpensOnTheProposedNameSelectedAndOkWritesItBack)
{
    QPointer<winCaptureFilename> dialog = open();
    EXPECT_EQ(dialog->labFilename()->text(), "Enter a name for the capture file:");
    EXPECT_GE(dialog->width(), 424);
    EXPECT_GE(dialog->height(), 120);
    // Equality with selectedText() proves two things at once: the field holds the proposed name,
    // and all of it is selected.
    EXPECT_EQ(dialog->txtFilename()->selectedText(), window->dialogMemory().CustomCaptureName());
    EXPECT_EQ(QApplication::focusWidget(), dialog->txtFilename());
    QTest::keyClicks(dialog->txtFilename(), " run 7.log"); // typing replaces the whole name
    QTest::keyClick(dialog->txtFilename(), Qt::Key_Return);
    EXPECT_EQ(window->dialogMemory().CustomCaptureName(), " run 7.log"); // as typed, not trimmed
    EXPECT_TRUE(gone(dialog));

    // An empty name passes OK and overwrites the stored one; only "/" and ".." are grounds for
    // refusal here.
    dialog = open();
    dialog->txtFilename()->clear();
    QTest::mouseClick(dialog->btnOK(), Qt::LeftButton);
    EXPECT_EQ(window->dialogMemory().CustomCaptureName(), "");
}

TEST_F(CaptureFilename, EscapeDoesNothingAndUnsafeNamesAreRefused)
{
    const QString proposed = window->dialogMemory().CustomCaptureName();
    QPointer<winCaptureFilename> dialog = open();
    QTest::keyClick(dialog->txtFilename(), Qt::Key_Escape); // there is no Cancel
    EXPECT_TRUE(dialog->isVisible());
    for (const QString name : {"../up.txt", "sub/dir.txt", "/tmp/x.txt", "a..b"}) {
        // Emptying the log for each name makes the count of one below belong to this refusal
        // alone.
        factory.dialogs().clear();
        dialog->txtFilename()->setText(name);
        dialog->btnOK_Action();
        EXPECT_TRUE(dialog->isVisible()) << name.toStdString();
        EXPECT_EQ(window->dialogMemory().CustomCaptureName(), proposed);
        ASSERT_EQ(factory.dialogs().entries().size(), 1);
        EXPECT_EQ(factory.dialogs().entries().first()["message"].toString(),
                  "The capture file name must not contain \"/\" or \"..\".");
    }
    // The same dialog, after four refusals, still accepts a good name, so a refusal leaves it
    // usable.
    dialog->txtFilename()->setText("plain name.txt");
    dialog->btnOK_Action();
    EXPECT_EQ(window->dialogMemory().CustomCaptureName(), "plain name.txt");
}
