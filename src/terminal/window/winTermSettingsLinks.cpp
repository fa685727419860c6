// The settings the receive and send paths read: each key bound to the field its path uses, so a
// loaded file changes what the window does and a saved file holds what it does.
#include "core/TerminalCore.h"
#include "terminal/window/winTerm.h"

#include "core/SettingsBinding.h"
#include "receive/KeywordFormatSet.h"
#include "terminal/window/ReceiveState.h"
#include "terminal/window/TxSender.h"

namespace {

// Turns the rules into the saved form of KeywordFormat: one text per rule, in list order.
// appendKeyword reads the same texts back through KeywordFormatSet::create, so ToString and create
// have to agree on the format, or saved rules drop out at the next load.
QStringList keywordTexts(const QList<KeywordFormatSet> &rules)
{
    QStringList texts;
    for (const KeywordFormatSet &rule : rules)
        texts.append(rule.ToString());
    return texts;
}

// A rule with a bad colour is left out; the file's other rules still apply.
void appendKeyword(QList<KeywordFormatSet> &rules, const QString &text)
{
    // create gives an empty optional for a text it can't use, and the list then stays as it was.
    // Callers get no report of a skipped rule.
    if (std::optional<KeywordFormatSet> rule = KeywordFormatSet::create(text))
        rules.append(*rule);
}

// A key whose value lives in the send path's settings; `field` picks the member.
template<typename Field>
void bindSend(SettingsBinding &b, SettingId id, const winTerm *window, Field field)
{
    // The form is looked up once, when the binding is made, and the reading lambda carries its own
    // copy.
    const SettingForm form = SettingsKeyTable::key(id).form;
    b.bind(
        id,
        [window, field, form] {
            // The sender is fetched at the time of the read, not when the binding is made, because
            // createTransmitThread may build it later. Until it exists the read gives an invalid
            // QVariant instead of a value.
            TxSender *sender = window->txSender();
            return sender ? SettingsBinding::toVariant(field(sender->settings), form) : QVariant();
        },
        [window, field](const QVariant &value) {
            // With no sender there is no settings object to write to, so the value is dropped here
            // and not kept for later.
            if (TxSender *sender = window->txSender()) {
                // The & matters: with a plain auto the next line would change a local copy and the
                // send path would keep its old value.
                auto &member = field(sender->settings);
                member = SettingsBinding::fromVariant(value, &member);
            }
        });
}

} // namespace

// Most keys here are bound by address, so the window, its core and its receive state must stay in
// place for as long as the binding is used. A key that needs more than one plain store gets its
// own functions, as KeywordFormat and CaptureLabelRXTX do below.
void winTerm::bindReceiveSettings(SettingsBinding &b)
{
    using Id = SettingId;
    b.bindValue(Id::WrapPlainText, &WrapPlainText);
    b.bindValue(Id::DirectRXtoTextDisplay, &DirectRXtoTextDisplay);
    b.bindValue(Id::LoopbackRXData, &LoopbackRXData);
    b.bindValue(Id::ColorizeLocalEcho, &ColorizeLocalEcho);
    b.bindValue(Id::PlainTextEncoding, &PlainTextEncoding);
    // The two forwarding lists live in the core's receive state, while the timestamp and open-port
    // switches that go with them are fields of the window.
    b.bindValue(Id::ForwardSources, &core().rx().ForwardSources);
    b.bindValue(Id::ForwardDestinations, &core().rx().ForwardDestinations);
    b.bindValue(Id::ForwardTimestamps, &ForwardTimestamps);
    b.bindValue(Id::OpenForwardPorts, &OpenForwardPorts);
    // Taken by reference so that the addresses bound below are those of the live stamper. A copy
    // would leave the binding with pointers to a local that is gone when this method returns.
    RxTimeStamper &stamper = receiveState().stamper;
    b.bindValue(Id::RXDataTimeStampWaitForEOL, &stamper.RXDataTimeStampWaitForEOL);
    b.bindValue(Id::RXDataTimeStampWaitForTerminationString,
                &stamper.RXDataTimeStampWaitForTerminationString);
    b.bindValue(Id::RXDataTimeStampTerminationString, &stamper.RXDataTimeStampTerminationString);
    b.bindValue(Id::RXDataTimeStampRetainTerminationString,
                &stamper.RXDataTimeStampRetainTerminationString);
    // The rules need three functions: one reads the whole list as texts, one replaces the whole
    // list, and one adds a single rule to what is there.
    b.bindEntries(
        Id::KeywordFormat, [this] { return QVariant(keywordTexts(KeywordFormats)); },
        [this](const QVariant &value) {
            // Clearing first makes this a replacement: three rules in the window and a value with
            // two texts leave two rules, and an empty value leaves none. Without it the loaded
            // rules would pile up behind the old ones.
            KeywordFormats.clear();
            for (const QString &text : value.toStringList())
                appendKeyword(KeywordFormats, text);
        },
        [this](const QString &text) { appendKeyword(KeywordFormats, text); });
    // The capture labels both directions: the receive path reads the window's field, the send
    // path its own copy.
    b.bind(
        Id::CaptureLabelRXTX, [this] { return QVariant(CaptureLabelRXTX); },
        [this](const QVariant &value) {
            // The window's field is set first and the sender's copy is taken from it, so both
            // directions hold the same converted bool. A change made to one of the two alone would
            // label received and sent data differently.
            CaptureLabelRXTX = value.toBool();
            // The sender may not have been built yet; the window's field takes the value all the
            // same.
            if (mTxSender)
                mTxSender->settings.CaptureLabelRXTX = CaptureLabelRXTX;
        });
}

// Each lambda picks one member and returns it by reference, which lets bindSend use the same
// function for reading and writing. The settings object comes in as a parameter, so no lambda
// holds a pointer into a sender. Writing TXCharDelay, for example, fetches the sender, gets
// pacing.charDelay from the lambda and stores the converted value there.
void winTerm::bindTransmitSettings(SettingsBinding &b)
{
    using Id = SettingId;
    using S = TxSendSettings;
    bindSend(
        b, Id::TXPacketSize, this, [](S & s) -> auto & { return s.TXPacketSize; });
    bindSend(
        b, Id::LocalEcho, this, [](S & s) -> auto & { return s.LocalEcho; });
    bindSend(
        b, Id::CaptureLocalEcho, this, [](S & s) -> auto & { return s.CaptureLocalEcho; });
    bindSend(
        b, Id::XmitWaitEnable, this, [](S & s) -> auto & { return s.XmitWaitEnable; });
    bindSend(
        b, Id::UnpauseOnSend, this, [](S & s) -> auto & { return s.UnpauseOnSend; });
    bindSend(
        b, Id::SendTextSoundEnable, this, [](S & s) -> auto & { return s.SendTextSoundEnable; });
    // transmitKeyContext copies this member and ReplaceTab afresh for each key, so a loaded value
    // counts from the next key press on.
    bindSend(
        b, Id::EmulateSpecialKeys, this, [](S & s) -> auto & { return s.EmulateSpecialKeys; });
    bindSend(
        b, Id::ReplaceTAB, this, [](S & s) -> auto & { return s.ReplaceTab; });
    bindSend(
        b, Id::TerminateSendString, this, [](S & s) -> auto & { return s.TerminateSendString; });
    bindSend(
        b, Id::TerminationString, this, [](S & s) -> auto & { return s.TerminationString; });
    // The delay keys and WaitForRemoteEcho are flat in the settings file but sit together in the
    // nested pacing member.
    bindSend(
        b, Id::TXCharDelayEnabled, this, [](S & s) -> auto & { return s.pacing.charDelayEnabled; });
    bindSend(
        b, Id::TXCharDelay, this, [](S & s) -> auto & { return s.pacing.charDelay; });
    bindSend(
        b, Id::TXLineDelayEnabled, this, [](S & s) -> auto & { return s.pacing.lineDelayEnabled; });
    bindSend(
        b, Id::TXLineDelay, this, [](S & s) -> auto & { return s.pacing.lineDelay; });
    bindSend(
        b, Id::TXLineDelayChars, this, [](S & s) -> auto & { return s.pacing.lineDelayChars; });
    bindSend(
        b, Id::TXLineDelayMatchAllChars, this,
        [](S & s) -> auto & { return s.pacing.lineDelayMatchAllChars; });
    bindSend(
        b, Id::TXPacketDelayEnabled, this,
        [](S & s) -> auto & { return s.pacing.packetDelayEnabled; });
    bindSend(
        b, Id::TXPacketDelay, this, [](S & s) -> auto & { return s.pacing.packetDelay; });
    bindSend(
        b, Id::WaitForRemoteEcho, this, [](S & s) -> auto & { return s.pacing.waitForRemoteEcho; });
    // The four Enter keys share the nested enter member, which transmitKeyContext hands to the key
    // translation as a whole.
    bindSend(
        b, Id::EnterKeyEmulation, this, [](S & s) -> auto & { return s.enter.EnterKeyEmulation; });
    bindSend(
        b, Id::EnterKeyEmulationCustomSequence, this,
        [](S & s) -> auto & { return s.enter.EnterKeyEmulationCustomSequence; });
    bindSend(
        b, Id::NumPadEnterKeyEmulation, this,
        [](S & s) -> auto & { return s.enter.NumPadEnterKeyEmulation; });
    bindSend(
        b, Id::NumPadEnterKeyEmulationCustomSequence, this,
        [](S & s) -> auto & { return s.enter.NumPadEnterKeyEmulationCustomSequence; });
}
