// The window's macro list: where its entries live, the settings keys that read and write them,
// the macro manager and the run of one entry by its label.
#include "terminal/window/winTerm.h"

#include "core/SettingsBinding.h"
#include "terminal/window/TxSender.h"
#include "terminal/window/WindowDialogs.h"
#include "transmit/MacroModule.h"

QStringList winTerm::TxMacros() const
{
    return mTxSender ? mTxSender->settings.TxMacros : QStringList();
}

void winTerm::setTxMacros(const QStringList &entries)
{
    if (mTxSender)
        mTxSender->settings.TxMacros = entries;
}

// The macro keys of the settings file read and write the lists the send path uses, so that a
// loaded file's macros are the ones the menus, the automatic macros and the manager see.
void winTerm::bindMacroSettings(SettingsBinding &binding)
{
    binding.bindEntries(
        SettingId::TxMacro, [this] { return QVariant(TxMacros()); },
        [this](const QVariant &value) { setTxMacros(value.toStringList()); },
        [this](const QString &entry) {
            if (mTxSender)
                mTxSender->settings.TxMacros.append(entry);
        });
    const auto bindLabel = [this, &binding](SettingId id, QString TxSendSettings::*member) {
        binding.bind(
            id,
            [this, member] {
                return QVariant(mTxSender ? mTxSender->settings.*member : QString());
            },
            [this, member](const QVariant &value) {
                if (mTxSender)
                    mTxSender->settings.*member = value.toString();
            });
    };
    bindLabel(SettingId::AutoPrefixMacro, &TxSendSettings::AutoPrefixMacro);
    bindLabel(SettingId::AutoPostfixMacro, &TxSendSettings::AutoPostfixMacro);
}

void winTerm::ShowMacroManager()
{
    if (WindowDialogs *dialogs = WindowDialogs::installed())
        dialogs->showMacroManager(*this);
}

void winTerm::DoTxMacroFromStr(const QString &entry)
{
    DoTxMacro(MacroModule::GetMacro(entry), MacroModule::GetMacroLabel(entry));
}
