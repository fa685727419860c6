/*
 * Shows diagnostic values as lines of text in a floating window and appends the same lines to a
 * log file. A value given to trace reaches log only when tracing is on; log prints it in the
 * window first and then writes it to the file, and both outputs take their text from Convert. A
 * new window builds its controls, shows itself and then deletes the old log, so that logging
 * starts on a new file.
 */
#include "diagnostics/debug.h"

#include "diagnostics/CallStack.h"
#include "diagnostics/StackCleaner.h"
#include "menus/MenuShortcut.h"
#include "platform/Folders.h"

#include <QAction>
#include <QColor>
#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

QPushButton *smallButton(const char *name, const char *caption, QWidget *parent)
{
    auto *button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(70, 18);
    QFont font = button->font();
    font.setPointSize(9);
    button->setFont(font);
    return button;
}

} // namespace

bool debug::tracing()
{
    // Only the presence of the variable counts: an empty value or "0" switches tracing on too.
    return qEnvironmentVariableIsSet("BRENVALE_DEBUG");
}

void debug::trace(const QVariant &value)
{
    // The test comes before instance(), so that no window is made just to drop a value.
    if (tracing())
        instance()->log(value);
}

debug::debug()
{
    setAttribute(Qt::WA_DeleteOnClose);
    // setWindowFlags in CreateControls hides a widget, so this has to run before show().
    CreateControls();
    // The window is visible from its creation on, so the first diagnostic shows it.
    show();
    Event_Open();
}

void debug::CreateControls()
{
    setObjectName(QStringLiteral("debug"));
    setWindowTitle(QStringLiteral("Debug"));
    // A floating window: it stays above the program's other windows.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinMaxButtonsHint);
    mText = new QPlainTextEdit(this);
    mText->setObjectName(QStringLiteral("txtDebug"));
    mText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont font = mText->font();
    font.setPointSize(11);
    mText->setFont(font);
    mText->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; color: black; }"));
    QPushButton *selectAll = smallButton("BevelButton1", "Select All", this);
    QPushButton *clearButton = smallButton("BevelButton2", "Clear", this);
    connect(selectAll, &QPushButton::clicked, this, &debug::SelectAll);
    connect(clearButton, &QPushButton::clicked, this, &debug::clear);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    buttons->addWidget(selectAll);
    buttons->addWidget(clearButton);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mText, 1);
    layout->addLayout(buttons);
    // Added to the window itself, the action's shortcut works without a menu. toKeySequence turns
    // Cmd+A into Ctrl+Shift+A.
    auto *selectAllItem = new QAction(QStringLiteral("Select &All"), this);
    selectAllItem->setObjectName(QStringLiteral("EditSelectAll"));
    selectAllItem->setShortcut(MenuShortcut::toKeySequence(QStringLiteral("Cmd+A")));
    connect(selectAllItem, &QAction::triggered, this, &debug::SelectAll);
    addAction(selectAllItem);
    resize(300, 300);
    setMinimumSize(64, 64);
}

void debug::Event_Open()
{
    QFile::remove(logFile());
}

QString debug::logFile()
{
    return Platform::applicationDataFolder() + QStringLiteral("/debug.txt");
}

QString debug::Convert(const QVariant &value)
{
    // This test comes first, so that a null pointer gives "Nil" and not "Object".
    if (!value.isValid() || value.isNull())
        return QStringLiteral("Nil");
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Double:
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QColor: {
        const QColor color = value.value<QColor>();
        return QStringLiteral("%1:%2:%3").arg(color.red()).arg(color.green()).arg(color.blue());
    }
    default:
        break;
    }
    // The flag matches pointers to QObject and its subclasses, whose type ids differ. Other types
    // end as an empty string, which prints a blank line.
    if (value.metaType().flags().testFlag(QMetaType::PointerToQObject))
        return QStringLiteral("Object");
    return QString();
}

void debug::print(const QVariant &value)
{
    // textCursor() returns a copy, so the text goes in at the end wherever the user's cursor
    // stands.
    QTextCursor end = mText->textCursor();
    end.movePosition(QTextCursor::End);
    end.insertText(Convert(value) + QLatin1Char('\n'));
    mText->setTextCursor(end);
    mText->verticalScrollBar()->setValue(mText->verticalScrollBar()->maximum());
}

void debug::log(const QVariant &value)
{
    print(value);
    QFile file(logFile());
    // If the file can't be opened, the line is left out of the log without a message; the window
    // already shows it.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write((Convert(value) + QLatin1Char('\n')).toUtf8());
}

void debug::SelectAll()
{
    mText->selectAll();
}

void debug::clear()
{
    mText->clear();
}

QString debug::CallStack()
{
    // The leading :: is needed because inside this class CallStack means the method itself.
    return StackCleaner::CleanStack(::CallStack::current(1)).join(QLatin1Char('\n'));
}
