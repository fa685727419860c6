/*
 * Turns parsed macro parts into steps whose arguments are already read. Each part gives exactly
 * one step, in the same order. fromText() handles a complete macro, while wrap() builds one
 * program from a prefix, raw data and a postfix. In wrap() the data joins after parsing, so tags
 * or backslashes in it have no effect.
 */
#include "MacroProgram.h"

#include "MacroEscapes.h"
#include "TxText.h"

#include <algorithm>
#include <cmath>

namespace {

// The bound keeps later arithmetic in range: 31622400 s is about 3.2e13 microseconds, and still
// fits in qint64 when MacroRunner multiplies it by 1000.
constexpr double maxSeconds = 366.0 * 24 * 3600;

QList<MacroStep> stepsFor(const QList<MacroPart> &parts)
{
    QList<MacroStep> steps;
    steps.reserve(parts.size());
    for (const MacroPart &part : parts)
        steps.append(MacroProgram::stepFor(part));
    return steps;
}

MacroStep lineStep(MacroStep::Kind kind, const QByteArray &value)
{
    MacroStep step;
    step.kind = kind;
    // Any argument other than "on", even an empty one, switches the line off.
    step.on = TxText::equalsIgnoreAsciiCase(value, "on");
    return step;
}

MacroStep breakStep(const QByteArray &value)
{
    MacroStep step;
    if (TxText::equalsIgnoreAsciiCase(value, "on")) {
        step.kind = MacroStep::Kind::SetBreak;
    } else if (TxText::equalsIgnoreAsciiCase(value, "off")) {
        step.kind = MacroStep::Kind::ClearBreak;
    } else {
        // Neither "on" nor "off": the argument is read as a length in seconds.
        step.kind = MacroStep::Kind::TimedBreak;
        step.seconds = TxText::leadingNumber(value);
    }
    return step;
}

} // namespace

qint64 MacroStep::microseconds() const
{
    const double s = std::clamp(seconds, 0.0, maxSeconds);
    return qint64(std::llround(s * 1e6));
}

MacroStep MacroStep::send(const QByteArray &bytes)
{
    MacroStep step;
    step.kind = Kind::Send;
    step.bytes = bytes;
    return step;
}

MacroProgram MacroProgram::fromText(const QByteArray &macroText)
{
    return fromParsed(MacroParser::parse(macroText));
}

MacroProgram MacroProgram::fromParsed(const ParsedMacro &parsed)
{
    MacroProgram program;
    program.repeatCount = parsed.repeatCount;
    program.steps = stepsFor(parsed.parts);
    return program;
}

MacroStep MacroProgram::stepFor(const MacroPart &part)
{
    switch (part.Type()) {
    case MacroPart::Types::Text:
        return MacroStep::send(MacroEscapes::expand(part.Value()));
    case MacroPart::Types::Delay: {
        MacroStep step;
        step.kind = MacroStep::Kind::Wait;
        step.seconds = TxText::leadingNumber(part.Value());
        return step;
    }
    case MacroPart::Types::RTS:
        return lineStep(MacroStep::Kind::SetRTS, part.Value());
    case MacroPart::Types::DTR:
        return lineStep(MacroStep::Kind::SetDTR, part.Value());
    case MacroPart::Types::Break:
        return breakStep(part.Value());
    }
    return MacroStep::send(part.Value());
}

MacroProgram MacroProgram::wrap(const QByteArray &prefixText, const QByteArray &data,
                                const QByteArray &postfixText)
{
    QByteArray prefix = prefixText;
    QByteArray postfix = postfixText;
    MacroProgram program;
    int repeat = MacroParser::takeRepeatTag(prefix);
    // A count in the prefix wins; the postfix is searched only when the prefix has none.
    if (repeat < 0)
        repeat = MacroParser::takeRepeatTag(postfix);
    program.repeatCount = repeat < 0 ? 1 : repeat;

    program.steps = stepsFor(MacroParser::splitAtTags(prefix));
    // The data needs a send step to join. A prefix that is empty or ends in a tag has none at its
    // end, so an empty one is added.
    if (program.steps.isEmpty() || program.steps.last().kind != MacroStep::Kind::Send)
        program.steps.append(MacroStep::send(QByteArray()));
    program.steps.last().bytes += data;

    QList<MacroStep> tail = stepsFor(MacroParser::splitAtTags(postfix));
    // Prefix "A", data "x" and postfix "B<rts off>" become one send of "AxB" followed by SetRTS.
    // takeFirst() removes the joined step, so the rest can be appended without sending "B" twice.
    if (!tail.isEmpty() && tail.first().kind == MacroStep::Kind::Send)
        program.steps.last().bytes += tail.takeFirst().bytes;
    program.steps += tail;
    return program;
}
