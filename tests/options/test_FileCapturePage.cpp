/*
 * Checks the file capture settings on their way from the window's SettingsBinding into the options
 * dialog and back through OK or Cancel. A test stores values by SettingId, opens the dialog, works
 * its controls and reads the binding again. The folder chooser and the state of the modifier keys
 * are replaced by functions handed to FileChooser and App, so no real chooser or held key is
 * needed. The capture triggers are edited on the Advanced page, which the last test reaches by
 * opening the dialog with Alt reported as held.
 */
#include "OptionsFixture.h"

#include "app/App.h"
#include "common/FileChooser.h"
#include "controls/HexField.h"
#include "controls/NewBevelButton.h"
#include "core/SettingsBinding.h"
#include "options/WinConnOptions.h"
#include "terminal/window/winTerm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Id = SettingId;

class FileCaptureOptions : public OptionsFixture
{
protected:
    // Both replacements are set through static calls and would outlast the test. The chooser's
    // function holds a pointer to this fixture, so a later call would write into a destroyed
    // object.
    void TearDown() override
    {
        FileChooser::setResponder({});
        App::setKeyboardModifiersQuery({});
        OptionsFixture::TearDown();
    }
    // The chooser answers with this folder and notes where it started.
    void answerChooser(const QString &folder)
    {
        // The folder is captured by value because the function runs long after this call has
        // returned. An empty folder plays the part of a cancelled chooser.
        FileChooser::setResponder(
            [this, folder](FileChooser::Kind kind, const QString &title, const QString &start) {
                EXPECT_EQ(kind, FileChooser::Kind::Folder);
                EXPECT_EQ(title, "Capture File Path");
                chooserStart = start;
                ++chooserCalls;
                return folder;
            });
    }
    // Holds the start of the latest call, so an empty string after an earlier call with a folder
    // means that the chooser was opened without one.
    QString chooserStart;
    int chooserCalls = 0;
};

// The first test clicks every check box on page 4 and then expects all ten of these to be on.
const Id Switches[] = {
    Id::CaptureFormatHexData,           Id::CaptureTimeStamp, Id::CaptureWaitForTerminationString,
    Id::CaptureRetainTerminationString, Id::CaptureLocalEcho, Id::CaptureLabelRXTX,
    Id::CaptureFileStaysOpen,           Id::CaptureAutostart, Id::CaptureAutoAppend,
    Id::CaptureAskForFilename};

} // namespace

TEST_F(FileCaptureOptions, EveryPropertyRoundTripsAndCancelKeepsThem)
{
    SettingsBinding &s = window->settings();
    // All start off, so that a single click on each box must turn its setting on.
    for (Id id : Switches)
        s.setSettingValue(id, false);
    // The numbers select entries of the pop-ups: format 2 is "Plain Text" and 1 "Hexadecimal",
    // while time stamp 1 is "Time only" and 2 "Time + Milliseconds".
    s.setSettingValue(Id::CaptureFormat, 2);
    s.setSettingValue(Id::CaptureTimeStampFormat, 1);
    s.setSettingValue(Id::CaptureTerminationString, QByteArray("\r"));
    s.setSettingValue(Id::CaptureAutoFilename, QString(" run.log"));
    s.setSettingValue(Id::CapturePath, QString("/no/such/folder"));
    WinConnOptions *d = openOptions();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->popCaptureFormat()->currentText(), "Plain Text");
    EXPECT_EQ(d->popTimeStampFormat()->currentText(), "Time only");
    EXPECT_EQ(d->txtCaptureTerminationString()->text(), "0D");
    EXPECT_EQ(d->txtCaptureFilename()->text(), " run.log");
    EXPECT_EQ(d->txtCaptureFilename()->placeholderText(), "Leave blank for default file name");
    EXPECT_EQ(d->txtCapturePath()->text(), "/no/such/folder");
    EXPECT_TRUE(d->txtCapturePath()->isReadOnly());
    for (QCheckBox *box : d->cvSettings(4)->findChildren<QCheckBox *>()) {
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
        click(box);
    }
    choose(d->popCaptureFormat(), "Hexadecimal");
    choose(d->popTimeStampFormat(), "Time + Milliseconds");
    // The field holds bytes in hexadecimal, which is why the stored "\r" was shown as "0D". A
    // single digit makes a whole byte, so "0" becomes one zero byte.
    d->txtCaptureTerminationString()->setText("0");
    d->txtCaptureFilename()->setText(" a b ");
    click(d->btnOK());
    for (Id id : Switches)
        EXPECT_TRUE(s.flag(id)) << SettingsKeyTable::key(id).name.toStdString();
    EXPECT_EQ(s.integer(Id::CaptureFormat), 1);
    EXPECT_EQ(s.integer(Id::CaptureTimeStampFormat), 2);
    // Built with a length, because a QByteArray made from the literal "\0" would end at the zero
    // and be empty.
    EXPECT_EQ(s.bytes(Id::CaptureTerminationString), QByteArray(1, '\0'));
    EXPECT_EQ(s.text(Id::CaptureAutoFilename), " a b ");
    EXPECT_EQ(s.text(Id::CapturePath), "/no/such/folder"); // kept as it was, never checked on OK

    d = openOptions();
    ASSERT_NE(d, nullptr);
    // The setting is on by now, so this click turns the box off. Cancel must drop that as well as
    // the new format.
    click(d->chkCaptureAutostart());
    choose(d->popCaptureFormat(), "Raw Data");
    click(d->btnCancel());
    EXPECT_TRUE(s.flag(Id::CaptureAutostart));
    EXPECT_EQ(s.integer(Id::CaptureFormat), 1);
}

TEST_F(FileCaptureOptions, TheFolderChangesOnlyThroughTheChooser)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SettingsBinding &s = window->settings();
    // Stored with native separators, the form in which the dialog shows and stores a picked
    // folder, so that the texts can be compared directly.
    s.setSettingValue(Id::CapturePath, QDir::toNativeSeparators(folder.path()));
    const QString picked = folder.filePath("logs");
    ASSERT_TRUE(QDir().mkpath(picked));

    // The chooser starts in the folder shown; a cancelled chooser changes nothing.
    answerChooser(QString());
    WinConnOptions *d = openOptions();
    ASSERT_NE(d, nullptr);
    click(d->btnCapturePath());
    EXPECT_EQ(chooserCalls, 1);
    // Compared as QDir, so a different style of separator does not matter.
    EXPECT_EQ(QDir(chooserStart), QDir(folder.path()));
    EXPECT_EQ(d->txtCapturePath()->text(), QDir::toNativeSeparators(folder.path()));

    // A picked folder shows at once but reaches the window only through OK.
    answerChooser(picked);
    click(d->btnCapturePath());
    EXPECT_EQ(d->txtCapturePath()->text(), QDir::toNativeSeparators(picked));
    click(d->btnCancel());
    EXPECT_EQ(s.text(Id::CapturePath), QDir::toNativeSeparators(folder.path()));
    d = openOptions();
    ASSERT_NE(d, nullptr);
    click(d->btnCapturePath());
    click(d->btnOK());
    EXPECT_EQ(s.text(Id::CapturePath), QDir::toNativeSeparators(picked));

    // A shown folder that is gone: the chooser starts nowhere in particular. A chosen path that
    // is no folder is refused with a message and the field keeps its text.
    s.setSettingValue(Id::CapturePath, QString("/no/such/folder"));
    // This folder was never created, so the chooser hands back a path that the dialog has to
    // refuse.
    answerChooser(folder.filePath("missing"));
    d = openOptions();
    ASSERT_NE(d, nullptr);
    // Emptied so that the single entry expected below can come only from the refused folder.
    factory.dialogs().clear();
    click(d->btnCapturePath());
    EXPECT_TRUE(chooserStart.isEmpty());
    EXPECT_EQ(d->txtCapturePath()->text(), "/no/such/folder");
    const QList<QJsonObject> shown = factory.dialogs().entries();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first()["message"].toString().contains("does not exist"));
    click(d->btnCancel());
}

// Without Alt the Advanced page has no index, yet its controls exist and are filled, and OK writes
// them back. The blanks around " go " show that nothing is trimmed on the way.
TEST_F(FileCaptureOptions, TriggersComeBackUnchangedWithoutExpertModeAndEditInIt)
{
    SettingsBinding &s = window->settings();
    s.setSettingValue(Id::CaptureStartTriggerEnable, true);
    s.setSettingValue(Id::CaptureStartTrigger, QString(" go "));
    s.setSettingValue(Id::CaptureStopTriggerEnable, false);
    s.setSettingValue(Id::CaptureStopTrigger, QString("END"));
    WinConnOptions *d = openOptions();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetPageIndex("Advanced"), -1);
    EXPECT_EQ(d->txtCaptureStartTrigger()->text(), " go ");
    click(d->btnOK());
    EXPECT_TRUE(s.flag(Id::CaptureStartTriggerEnable));
    EXPECT_EQ(s.text(Id::CaptureStartTrigger), " go ");
    EXPECT_FALSE(s.flag(Id::CaptureStopTriggerEnable));
    EXPECT_EQ(s.text(Id::CaptureStopTrigger), "END");

    // Set before the dialog opens, since the page must already have its index when openOptions
    // returns.
    App::setKeyboardModifiersQuery([] { return Qt::KeyboardModifiers(Qt::AltModifier); });
    d = openOptions();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->GetPageIndex("Advanced"), 11);
    d->ActivateCanvas(11);
    // The stop trigger was stored as off, so this click turns it on and its text field must become
    // enabled.
    click(d->chkCaptureStopTriggerEnable());
    EXPECT_TRUE(d->txtCaptureStopTrigger()->isEnabled());
    d->txtCaptureStopTrigger()->setText("\tdone ");
    EXPECT_TRUE(d->chkCaptureStopTriggerEnable()->toolTip().isEmpty());
    click(d->btnOK());
    EXPECT_TRUE(s.flag(Id::CaptureStopTriggerEnable));
    EXPECT_EQ(s.text(Id::CaptureStopTrigger), "\tdone ");
}
