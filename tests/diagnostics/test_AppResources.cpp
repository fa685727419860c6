/*
 * Checks that the program's built-in pictures and sounds can be found, and how lookups behave when
 * a file is missing, late or malformed. Accessors are tested for handing out one shared object,
 * and slots for what they remember. The two slots differ: a picture slot searches again after a
 * miss, while a sound slot keeps its miss. Search locations are shared by the whole program, so
 * tests redirect them through guards, declared after the temporary folder so that the path is
 * restored before the folder is deleted.
 */
#include "common/AppPictures.h"
#include "common/AppSounds.h"
#include "common/PictureSlot.h"
#include "common/SoundSlot.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Puts a folder in front of the picture search path for one test.
class PictureFolderFirst
{
public:
    explicit PictureFolderFirst(const QString &folder) { Picture::searchFolders().prepend(folder); }
    // Removes whatever is first, so guards must end in the reverse order of their creation and
    // nothing else may be prepended meanwhile.
    ~PictureFolderFirst() { Picture::searchFolders().removeFirst(); }
};

// Points the sound resources folder somewhere else for one test.
class SoundFolder
{
public:
    // The old folder is saved in the initializer, before the body overwrites it through the
    // returned reference.
    explicit SoundFolder(const QString &folder)
        : mOld(Sound::resourcesFolder())
    {
        Sound::resourcesFolder() = folder;
    }
    ~SoundFolder() { Sound::resourcesFolder() = mOld; }

private:
    QString mOld;
};

// Copies a built-in sound so that the tests have a valid wave file. QFile::copy does not
// overwrite, so the path must not exist yet.
void writeWave(const QString &path)
{
    QFile::copy(QStringLiteral(":/sounds/telemetry.wav"), path);
}

} // namespace

// The exact counts make an added or dropped name show up here. Of 40 names 31 are toolbar pictures
// at 32 by 32, which leaves nine for the LEDs, the about icon and the quick menu.
TEST(AppPictures, EveryNameResolvesAtItsSize)
{
    const QStringList names = AppPictures::names();
    ASSERT_EQ(names.size(), 40);
    int toolbar = 0;
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const PictureRef pic = AppPictures::byName(name);
        ASSERT_TRUE(pic);
        EXPECT_EQ(pic->representationCount(), 2); // 1x and 2x
        // The second representation has twice the nominal size; the quick menu's 22 by 26, for
        // example, needs one of 44 by 52.
        EXPECT_EQ(pic->representation(1).size(), pic->size() * 2);
        QSize expected(32, 32);
        if (name.startsWith(QLatin1String("LED")))
            expected = QSize(16, 16);
        else if (name == QLatin1String("AboutIcon"))
            expected = QSize(64, 64);
        else if (name == QLatin1String("quick_menu"))
            expected = QSize(22, 26);
        else
            ++toolbar;
        EXPECT_EQ(pic->size(), expected);
    }
    EXPECT_EQ(toolbar, 31);
    EXPECT_FALSE(AppPictures::byName(QStringLiteral("LEDgreenon"))); // names are exact
}

TEST(AppPictures, AccessorSharesOneObject)
{
    EXPECT_EQ(LEDgreenON().get(), LEDgreenON().get());
    EXPECT_EQ(icon_timestamps_off().get(), AppPictures::byName("icon_timestamps_off").get());
    EXPECT_NE(LEDgreenON().get(), LEDgreenOFF().get());
}

TEST(AppPictures, ToolbarSourcesAreDarkGlyphsOnAnOpaqueLightGround)
{
    // The toolbar derives its faces from darkness: a see-through ground would turn solid.
    for (const QString &name : AppPictures::names()) {
        if (!name.startsWith(QLatin1String("icon_")) && name != QLatin1String("quick_menu"))
            continue;
        SCOPED_TRACE(name.toStdString());
        const QImage image = AppPictures::byName(name)->representation(0);
        // The corner stands for the ground: it must be opaque and pure white.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 255);
        EXPECT_EQ(qGray(image.pixel(0, 0)), 255);
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 80;
        // A glyph needs more than ten dark pixels, which rules out a blank image that would pass
        // the corner checks.
        EXPECT_GT(dark, 10);
    }
}

// A miss is not remembered, so a file that turns up later is found by the same slot. A hit is
// remembered and outlives the file.
TEST(AppPictures, MissingPictureIsLookedForAgain)
{
    QTemporaryDir dir;
    PictureFolderFirst first(dir.path());
    PictureSlot slot(QStringLiteral("probe_picture"));
    EXPECT_FALSE(slot.get());
    EXPECT_FALSE(slot.get());

    QImage image(12, 10, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(dir.filePath("probe_picture.png")));
    const PictureRef found = slot.get();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), QSize(12, 10));
    // There is just the one file and no larger companion, so the picture has a single
    // representation.
    EXPECT_EQ(found->representationCount(), 1);

    QFile::remove(dir.filePath("probe_picture.png"));
    EXPECT_EQ(slot.get().get(), found.get()); // once found, kept
}

// The file is found but cannot be decoded, and the result is the same null as for a missing one.
TEST(AppPictures, UnreadablePictureFileGivesNone)
{
    QTemporaryDir dir;
    PictureFolderFirst first(dir.path());
    QFile file(dir.filePath("broken.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    EXPECT_FALSE(Picture::loadNamed(QStringLiteral("broken")));
}

TEST(AppSounds, EverySoundResolvesAndIsShared)
{
    for (auto accessor : {&SendTextDone, &TerminalBeep, &telemetry}) {
        const SoundRef sound = accessor();
        ASSERT_TRUE(sound);
        EXPECT_EQ(accessor().get(), sound.get());
    }
    EXPECT_TRUE(TerminalBeep()->path().endsWith(QLatin1String("/TerminalBeep.wav")));
    EXPECT_TRUE(SendTextDone()->path().endsWith(QLatin1String("/SendTextDone.wav")));
    EXPECT_TRUE(telemetry()->path().endsWith(QLatin1String("/telemetry.wav")));
}

// The slot asked before the file existed goes on giving none afterwards; a new slot with the same
// name finds it.
TEST(AppSounds, MissingSoundStaysMissing)
{
    QTemporaryDir dir;
    SoundFolder folder(dir.path());
    SoundSlot slot(QStringLiteral("late.wav"));
    EXPECT_FALSE(slot.get());
    writeWave(dir.filePath("late.wav"));
    ASSERT_TRUE(QFile::exists(dir.filePath("late.wav")));
    EXPECT_FALSE(slot.get());
    SoundSlot fresh(QStringLiteral("late.wav")); // the file itself is fine
    EXPECT_TRUE(fresh.get());
}

TEST(AppSounds, NotASoundOrNoFolderGivesNone)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("noise.wav"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The RIFF container is right, but the form type after the four size bytes reads AVI where a
    // wave file has WAVE.
    file.write("RIFF....AVI LIST");
    file.close();
    {
        SoundFolder folder(dir.path());
        SoundSlot slot(QStringLiteral("noise.wav"));
        EXPECT_FALSE(slot.get());
    }
    // The guard in the block above has ended, so this one saves the original folder and not the
    // temporary one.
    SoundFolder gone(dir.filePath("no-such-folder"));
    SoundSlot slot(QStringLiteral("telemetry.wav"));
    EXPECT_FALSE(slot.get());
}

TEST(AppSounds, PlayingWithoutAudioDeviceIsSilent)
{
    // Static because a Qt message handler is a plain function pointer, so the lambda cannot
    // capture a local. Clearing it keeps a repeated run from seeing old messages.
    static QStringList messages;
    messages.clear();
    const QtMessageHandler old = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { messages << text; });
    const SoundRef beep = TerminalBeep();
    beep->play();
    beep->stop();
    EXPECT_FALSE(beep->isPlaying());
    // Restored before the final check, so later messages no longer go to this list.
    qInstallMessageHandler(old);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}
