// The window's settings: each key bound to the window's own member, or held in its core's
// settings value (or by the binding when neither has it yet), applying settings text and the
// text the window's files are made of.
#include "terminal/HexView.h"
#include "terminal/window/WindowConnection.h"
#include "terminal/window/WindowDataViews.h"
#include "terminal/window/WindowToolbar.h"
#include "terminal/window/winTerm.h"

#include "common/Globals.h"
#include "connection/PortObject.h"
#include "core/SettingsBinding.h"
#include "core/SettingsReader.h"
#include "core/SettingsWriter.h"
#include "core/TerminalCore.h"
#include "receive/CircularStringBuffer.h"
#include "settings/SettingsText.h"
#include "stores/AppState.h"
#include "stores/WindowSettings.h"
#include "terminal/window/WindowDialogs.h"
#include "terminal/window/WindowTransmit.h"

#include <QTableWidget>

#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QToolBar>
#include <limits>

namespace {

// The window's binding: machine-dependent defaults come from the application.
class WindowSettingsBinding : public SettingsBinding
{
public:
    explicit WindowSettingsBinding(winTerm *window)
        : m_window(window)
    {}

    qint64 resizeReceiveBuffer(qint64 size) override { return m_window->ResizeRXBuffer(size); }

    QString defaultPortName() const override
    {
        AppState *app = AppState::instance();
        return app ? app->GetPortName(app->GetPortNumber(QStringLiteral("DefaultPortName")))
                   : QString();
    }

private:
    winTerm *m_window;
};

// The hex list's form gives its first column this share of the width.
const QString hexColumnWidthsText = QStringLiteral("74%");

} // namespace

SettingsBinding &winTerm::settings()
{
    if (mSettings)
        return *mSettings;
    mSettings = std::make_shared<WindowSettingsBinding>(this);
    SettingsBinding &b = *mSettings;
    b.keepFieldsIn(&core().settings());
    using Id = SettingId;
    TerminalSettings &held = core().settings();
    b.bind(
        Id::TXHistory, [&held] { return QVariant(held.transmit.TXHistory); },
        [this, &held](const QVariant &v) {
            held.transmit.TXHistory = v.toStringList();
            transmit().lineEntry().resetIndex();
        });
    b.bind(
        Id::ShowToolbar,
        [this, &held] {
            held.toolbar.ShowToolbar = !mWinTermToolBar()->isHidden();
            return QVariant(held.toolbar.ShowToolbar);
        },
        [this, &held](const QVariant &v) {
            held.toolbar.ShowToolbar = v.toBool();
            mWinTermToolBar()->setVisible(held.toolbar.ShowToolbar);
        });
    b.bind(
        Id::RefreshInterval, [this] { return QVariant(qint64(RefreshInterval())); },
        [this](const QVariant &v) {
            setRefreshInterval(SettingsBinding::fromVariant(v, (int *)nullptr));
        });
    b.bind(
        Id::PlainTextEncoding, [&held] { return QVariant(held.receive.PlainTextEncoding); },
        [this](const QVariant &v) {
            core().setPlainTextEncoding(SettingsBinding::fromVariant(v, (QString *)nullptr));
        });
    // Written as the window stands now; read, it is only kept to be applied at the end.
    b.bind(
        Id::WindowPosition, [this] { return QVariant(QRect(x(), y(), width(), height())); },
        [&held](const QVariant &v) { held.frame.WindowPosition = v.toRect(); });
    b.bindBaudRates(
        [this] {
            QList<qint64> rates;
            for (int rate : std::as_const(core().link().BaudRates))
                rates.append(rate);
            return rates;
        },
        [this](qint64 rate) {
            core().link().CustomBaudrate =
                int(qBound<qint64>(-1, rate, qint64(std::numeric_limits<int>::max())));
            connection().GetBaudRates();
        });
    return b;
}

void winTerm::ApplySettings(const QString &text)
{
    noteHandler(QStringLiteral("ApplySettings"), this, text.isEmpty() ? 0 : 1);
    const SettingsReader::Result result = SettingsReader::apply(text, settings());
    const QPair<double, double> widths =
        SettingsReader::hexColumnWidths(listData()->width(), hexColumnWidthsText);
    dataViews().hexView().setHexColumnWidths({widths.first, widths.second});
    // Changing window flags re-creates the native window: only when the setting changed.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != core().settings().frame.KeepOnTop)
        Globals::TopMost(this, core().settings().frame.KeepOnTop);
    SwitchViewerMode(core().settings().view.ViewerMode);
    SetTerminalMode(core().settings().view.TerminalMode);
    ApplyFontSettings();
    SetRefreshInterval(RefreshInterval());
    connection().ConnectionTimerAction();
    if (DeferToolbarRebuild > 0)
        toolbar().InitializeToolbarLater();
    else
        toolbar().InitializeToolbar();
    const QRect &frame = core().settings().frame.WindowPosition;
    if (result.windowPositionMarked && frame.width() >= 1 && frame.height() >= 1) {
        PreferencesNew::ApplyWindowSettings(Prefs::WindowSettings::ofFrame(frame), this, true);
        QTimer::singleShot(100, this, [this] { UpdateWindowPos(); });
    }
}

qint64 winTerm::ResizeRXBuffer(qint64 size)
{
    if (!core().RXBuffer())
        core().setRXBuffer(std::make_shared<CircularStringBuffer>(1));
    const qint64 wanted = qBound<qint64>(1, size, std::numeric_limits<qsizetype>::max());
    if (!core().RXBuffer()->SetSize(qsizetype(wanted))) {
        AppState::instance()->ErrorMessage(
            QLatin1String(CircularStringBuffer::outOfMemoryTitle()),
            QLatin1String(CircularStringBuffer::outOfMemoryMessage()),
            QLatin1String(CircularStringBuffer::outOfMemoryExplanation()), nullptr, false, 3);
    }
    return core().RXBuffer()->Size();
}

void winTerm::ApplyPreferences()
{
    // The send-string windows show their text in this window's font and colours.
    if (WindowDialogs *dialogs = WindowDialogs::installed()) {
        for (const QPointer<QWidget> &window : std::as_const(transmit().sendStringWindows()))
            dialogs->applySendStringPreferences(window.data());
    }
    // The macro button's menu shows function-key shortcuts as the preferences say.
    toolbar().UpdateMacroButton();
    noteHandler(QStringLiteral("ApplyPreferences"), this);
}

QString winTerm::RetrieveSettings(bool omitWindowPos, bool omitPort)
{
    return SettingsWriter::compose(settings(), omitWindowPos, omitPort);
}

bool winTerm::ParameterExists(const QString &name)
{
    return SettingsWriter::parameterExists(settings(), name);
}

bool winTerm::SetParameter(const QString &name, const QString &value)
{
    if (!ParameterExists(name))
        return false;
    const bool wasRunning = core().flags().ScriptIsRunning;
    core().flags().ScriptIsRunning = true;
    ++DeferToolbarRebuild;
    const auto restore = qScopeGuard([this, wasRunning] {
        --DeferToolbarRebuild;
        core().flags().ScriptIsRunning = wasRunning;
    });
    ApplySettings(SettingsText::parameterLine(name, value));
    // Automation may call in the middle of other work, and many times in a row: the toolbar is
    // rebuilt once, on the next pass of the event loop.
    toolbar().InitializeToolbarLater();
    return true;
}

void winTerm::setRefreshInterval(int interval)
{
    core().settings().view.RefreshInterval = interval;
    SetRefreshInterval(interval);
}

int winTerm::RefreshInterval() const
{
    return core().settings().view.RefreshInterval;
}

bool winTerm::keepOnTop() const
{
    return core().settings().frame.KeepOnTop;
}
