/*
 * Keeps named values in memory in insertion order and moves them to and from a property list in a
 * private folder. The constructor settles the file paths; when it cannot, they stay empty, and the
 * file methods test for that. Reading parses the text into pairs and puts them over the table,
 * while writing turns each value into text and replaces the whole file. Values read back are
 * therefore strings, whatever type was stored. To bring over an older file, SetupAppData has to
 * run before ReadFile. The window functions carry a window's place and size between a widget and
 * four table entries.
 */
#include "stores/PreferencesNew.h"

#include "common/Globals.h"
#include "common/WindowPlacement.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace {

// parseText searches for these exact markers. composeText spells the same tags out itself, so a
// change here needs the same change there.
const QString keyOpen = QStringLiteral("<key>");
const QString keyClose = QStringLiteral("</key>");
const QString stringOpen = QStringLiteral("<string>");
const QString stringClose = QStringLiteral("</string>");

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString paragraph()
{
    return QStringLiteral("\n\n");
}

// Clamps while the value still has 64 bits, as narrowing first could change its sign: 3000000000
// becomes 2147483647.
int toInt(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

// Goes through text because a value may be a number set in this run or a string read from the
// file. "120" and " 120 " both give 120; text that is no whole number gives -1.
qint64 integerOf(const QVariant &value)
{
    bool ok = false;
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    return ok ? number : -1;
}

} // namespace

// On failure it warns and returns with the table usable but the three paths empty. An empty name
// is tested first, so makePrivateFolder is not called on the shared configuration folder itself.
PreferencesNew::PreferencesNew(const QString &name)
    : mName(name)
{
    Clear();
    const QString dataFolder = Platform::configHome();
    const QString folder = dataFolder + QLatin1Char('/') + name;
    if (name.isEmpty() || !Platform::makePrivateFolder(folder)) {
        Globals::MsgBoxNew(QStringLiteral("Error accessing ") + name + QStringLiteral(" in ") +
                               dataFolder + paragraph() +
                               QStringLiteral("Please make sure this directory exists and is "
                                              "accessible."),
                           0x20, name + QStringLiteral(" - Warning"));
        return;
    }
    mDir = folder;
    mPrefsFile = folder + QLatin1Char('/') + name + QStringLiteral("_Prefs.plist");
    mPagePrefsFile = folder + QLatin1Char('/') + name + QStringLiteral("_PagePrefs.plist");
}

// Gives -1 for a missing key. Places stay valid because entries are only added at the end or all
// cleared together.
qsizetype PreferencesNew::indexOf(const QString &key) const
{
    return mIndex.value(key, -1);
}

// The key must not be in the table yet: a second entry would take over the index and leave the
// first unreachable but still written to the file. Callers check indexOf first.
void PreferencesNew::append(const QString &key, const QVariant &value)
{
    // The size before the append is the new entry's place, so this line must come first: with
    // three entries the new one gets place 3.
    mIndex.insert(key, mDict.size());
    mDict.append({key, value});
}

// Not const, since a missing key is added. From then on contains() is true for it, WriteFile saves
// it, and a later call with another default still gets the first one.
QVariant PreferencesNew::Get(const QString &key, const QVariant &defaultValue)
{
    const qsizetype index = indexOf(key);
    if (index >= 0)
        return mDict.at(index).second;
    append(key, defaultValue);
    return defaultValue;
}

// Replacing a value keeps its place, so the order in the file does not change.
void PreferencesNew::Put(const QString &key, const QVariant &value)
{
    const qsizetype index = indexOf(key);
    if (index >= 0)
        mDict[index].second = value;
    else
        append(key, value);
}

// Both containers must be emptied together, or the index would point past the end of the list.
void PreferencesNew::Clear()
{
    mDict.clear();
    mIndex.clear();
}

bool PreferencesNew::contains(const QString &key) const
{
    return indexOf(key) >= 0;
}

QStringList PreferencesNew::keys() const
{
    QStringList result;
    for (const auto &entry : mDict)
        result.append(entry.first);
    return result;
}

void PreferencesNew::PutWin(const QString &name, const WindowSettings &settings)
{
    Put(name + QStringLiteral("_Left"), settings.Left);
    Put(name + QStringLiteral("_Top"), settings.Top);
    Put(name + QStringLiteral("_Width"), settings.Width);
    // GetWin reads the key with this same spelling, and saved files hold it; changing it would
    // lose the stored heights.
    Put(name + QStringLiteral("_Heigth"), settings.Height);
}

// Missing or unreadable parts come back as -1. Through Get, missing ones are also added to the
// table with that value.
PreferencesNew::WindowSettings PreferencesNew::GetWin(const QString &name)
{
    const QVariant none = qint64(-1);
    WindowSettings settings;
    settings.Left = integerOf(Get(name + QStringLiteral("_Left"), none));
    settings.Top = integerOf(Get(name + QStringLiteral("_Top"), none));
    settings.Width = integerOf(Get(name + QStringLiteral("_Width"), none));
    settings.Height = integerOf(Get(name + QStringLiteral("_Heigth"), none));
    return settings;
}

QString PreferencesNew::ToXML(const QString &text)
{
    QString result = text;
    // The ampersand goes first, or it would escape the entities made by the next two lines: "<"
    // would end as "&amp;lt;".
    result.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    result.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    result.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    return result;
}

QString PreferencesNew::FromXML(const QString &text)
{
    QString result = text;
    result.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    result.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    // The ampersand goes last, mirroring ToXML. The stored text "&amp;lt;" must become "&lt;";
    // decoding the ampersand first would turn it into "<".
    result.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return result;
}

// Booleans are written with a capital letter, where QVariant's own text would be "true" or
// "false".
QString PreferencesNew::valueText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

QByteArray PreferencesNew::composeText(const QList<QPair<QString, QString>> &entries)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
                                  "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                  "<plist version=\"1.0\">\n"
                                  "<dict>");
    for (const auto &entry : entries) {
        text += QStringLiteral("\n\t<key>") + ToXML(entry.first) + QStringLiteral("</key>\n\t");
        text +=
            QStringLiteral("\n\t<string>") + ToXML(entry.second) + QStringLiteral("</string>\n\t");
    }
    text += QStringLiteral("</dict>\n</plist>\n");
    text += QLatin1Char('\n'); // the line end of the final write-line
    return text.toUtf8();
}

// Adds pairs to entries without clearing it. Text without a complete key gives false, so a
// well-formed file with an empty dictionary does too.
bool PreferencesNew::parseText(const QString &text, QList<QPair<QString, QString>> *entries)
{
    const qsizetype firstKey = text.indexOf(keyOpen);
    if (firstKey < 0 || text.indexOf(keyClose, firstKey) < 0)
        return false;
    qsizetype from = 0;
    while (true) {
        const qsizetype keyStart = text.indexOf(keyOpen, from);
        if (keyStart < 0)
            return true;
        const qsizetype keyText = keyStart + keyOpen.size();
        const qsizetype keyEnd = text.indexOf(keyClose, keyText);
        // A value is the next string element after the key's end. The -1 passes a missing part
        // down to valueEnd, so one test below covers every broken case.
        const qsizetype valueStart = keyEnd < 0 ? -1 : text.indexOf(stringOpen, keyEnd);
        const qsizetype valueText = valueStart + stringOpen.size();
        const qsizetype valueEnd = valueStart < 0 ? -1 : text.indexOf(stringClose, valueText);
        // Pairs found before the damage are kept: if A has its value and B's is cut off, A is
        // returned and the result is true.
        if (valueEnd < 0) // a damaged or cut-off entry ends the scan
            return !entries->isEmpty();
        entries->append({FromXML(text.mid(keyText, keyEnd - keyText)),
                         FromXML(text.mid(valueText, valueEnd - valueText))});
        // Continues behind the closing tag, so each round moves forward and the loop ends.
        from = valueEnd + stringClose.size();
    }
}

// Lays the file over the present table: keys the file lacks keep their values, and for a key that
// occurs twice the later value wins. A file that does not exist gives false without a message.
bool PreferencesNew::ReadFile()
{
    const QString title = QStringLiteral("Warning");
    const QString headline = QStringLiteral("Error reading preferences.") + paragraph();
    if (mPrefsFile.isEmpty()) {
        Globals::MsgBoxNew(headline + QStringLiteral("Error: FolderItem is NIL"), 0, title);
        return false;
    }
    QFile file(mPrefsFile);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly)) {
        Globals::MsgBoxNew(headline + QStringLiteral("Error: ") + file.errorString() +
                               QStringLiteral("\nA new preferences file will be created."),
                           0, title);
        return false;
    }
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    QList<QPair<QString, QString>> entries;
    const bool read = parseText(text, &entries);
    for (const auto &entry : entries)
        Put(entry.first, entry.second);
    return read;
}

bool PreferencesNew::WriteFile()
{
    if (mDict.isEmpty()) {
        Globals::MsgBoxNew(QStringLiteral("Can't write preferences because none have been set"));
        return false;
    }
    QList<QPair<QString, QString>> entries;
    for (const auto &entry : mDict)
        entries.append({entry.first, valueText(entry.second)});
    const QByteArray text = composeText(entries);
    const QString headline = QStringLiteral("Error creating preferences file.") + paragraph();
    if (mPrefsFile.isEmpty()) {
        Globals::MsgBoxNew(headline + QStringLiteral("Error: FolderItem is NIL"), 0,
                           QStringLiteral("Warning"));
        return false;
    }
    // Written aside and renamed over the old file, so a failed write leaves that one whole.
    const AtomicFile::Result written = AtomicFile::write(mPrefsFile, text, true);
    if (!written.ok) {
        Globals::MsgBoxNew(headline + QStringLiteral("Error: ") + written.reason, 0,
                           QStringLiteral("Warning"));
    }
    return written.ok;
}

// Copies an older preferences file only while there is no new one, so current settings are not
// overwritten. On the next start the new file exists and both the copy and the message are
// skipped.
void PreferencesNew::SetupAppData()
{
    const QString older = Platform::legacyPreferencesPath();
    if (mPrefsFile.isEmpty() || QFile::exists(mPrefsFile) || !QFile::exists(older))
        return;
    if (!QFile::copy(older, mPrefsFile))
        return;
    // The copy takes over the old file's permissions, which may let other users read it.
    QFile::setPermissions(mPrefsFile, ownerOnly);
    Globals::MsgBoxNew(QStringLiteral("Your Preferences File has been copied to a new location.") +
                           paragraph() + QStringLiteral("Old location: ") + older +
                           QStringLiteral("\nNew location: ") + mPrefsFile +
                           QStringLiteral("\nYou may delete the file in the old location if "
                                          "you wish."),
                       0, QStringLiteral("Brenvale"));
}

// True means that no file is left, even if there was none or no path. The table in memory stays,
// so a later WriteFile creates the file again.
bool PreferencesNew::DeleteFile()
{
    return mPrefsFile.isEmpty() || !QFile::exists(mPrefsFile) || QFile::remove(mPrefsFile);
}

bool PreferencesNew::DeletePagePrefsFile()
{
    return mPagePrefsFile.isEmpty() || !QFile::exists(mPagePrefsFile) ||
           QFile::remove(mPagePrefsFile);
}

PreferencesNew::WindowSettings PreferencesNew::CreateWindowSettings(const QWidget *window)
{
    WindowSettings settings;
    if (!window)
        return settings;
    // x() and y() include the window frame while width() and height() do not; move() and resize()
    // take them in the same way, so the values restore the same geometry.
    settings.Top = window->y();
    settings.Left = window->x();
    settings.Width = window->width();
    settings.Height = window->height();
    return settings;
}

// Moves the window only when the stored corner lies on a screen, and then sizes it. With limitSize
// the widget's own minimum and maximum also apply; without it the lower limit is one pixel.
void PreferencesNew::ApplyWindowSettings(const WindowSettings &settings, QWidget *window,
                                         bool limitSize)
{
    if (!window)
        return;
    const QScreen *target = nullptr;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        // The right and bottom edges are exclusive: an area starting at 0 and 1920 wide accepts 0
        // to 1919. The sums use 64 bits so they cannot overflow.
        const bool onScreen =
            area.left() <= settings.Left && settings.Left < qint64(area.left()) + area.width() &&
            area.top() <= settings.Top && settings.Top < qint64(area.top()) + area.height();
        if (onScreen) {
            window->move(toInt(settings.Left), toInt(settings.Top));
            target = screen;
            break;
        }
    }
    // No screen holds the corner, so the window stays where it is and its present screen, or else
    // the primary one, limits the size.
    if (!target)
        target = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // Stored sizes come from files: never larger than the screen the window is on, so that a
    // damaged or hostile value cannot make a window of gigabytes.
    const QSize room = target ? target->availableGeometry().size() : QSize(1, 1);
    const qint64 minWidth = limitSize ? window->minimumWidth() : 1;
    const qint64 minHeight = limitSize ? window->minimumHeight() : 1;
    const qint64 maxWidth = limitSize ? qMin(window->maximumWidth(), room.width()) : room.width();
    const qint64 maxHeight =
        limitSize ? qMin(window->maximumHeight(), room.height()) : room.height();
    // The minimum is applied last and wins over the screen limit. With 1920 available and no
    // limitSize, a stored 5000 becomes 1920, and a missing width of -1 becomes 1.
    const qint64 width = qMax(minWidth, qMin<qint64>(settings.Width, maxWidth));
    const qint64 height = qMax(minHeight, qMin<qint64>(settings.Height, maxHeight));
    window->resize(toInt(width), toInt(height));
    // Comes last because it needs the window's final position and size.
    WindowPlacement::keepOnScreen(window);
}
