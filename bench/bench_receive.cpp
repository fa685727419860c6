// The receive text chain: special characters with the escape filter, decoding, colour runs.
#include "core/TerminalSettings.h"
#include "receive/AnsiStyler.h"
#include "receive/ReceiveDecoder.h"
#include "receive/SpecialCharacterRules.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

// Log-like lines with colours, a 256-colour and an RGB sequence, cursor codes, TABs, a BEL and
// some UTF-8, cut to exactly size bytes.
QByteArray mixedAnsiText(qsizetype size)
{
    static const char *const lines[] = {
        "\x1b[32mINFO\x1b[0m  12:00:01.250 sensor=3 temperature=23.4\tok\r\n",
        "\x1b[1;31mERROR\x1b[0m 12:00:01.500 timeout on port /dev/ttyUSB0 \x07\r\n",
        "\x1b[38;5;208mWARN\x1b[m  12:00:02.000 voltage \xe2\x86\x92 4.91 V\r\n",
        "\x1b[2K\x1b[1Gprogress [#####     ] 50%\r\n",
        "plain line without any escape sequence, just data 0123456789\r\n",
        "\x1b[38;2;10;200;30mrgb\x1b[39m caf\xc3\xa9 \x1b[4munderlined\x1b[24m end\r\n",
    };
    QByteArray text;
    // The loop stops at the first line that reaches size, so it overshoots by less than one line.
    // Every line is shorter than 128 bytes, so the buffer need not grow.
    text.reserve(size + 128);
    // 7 leaves 1 when divided by 6, so the index runs 0, 1, 2, 3, 4, 5 and starts again at 0:
    // every line appears equally often, give or take one.
    for (int i = 0; text.size() < size; ++i)
        text += lines[(i * 7) % 6];
    // The cut can fall inside a line, an escape sequence or a UTF-8 character, so the stages must
    // cope with an incomplete end.
    text.truncate(size);
    return text;
}

QList<QColor> palette()
{
    QList<QColor> colours;
    // Red equals the index, so all 256 entries differ: entry 0 is (0, 255, 0), entry 255 is (255,
    // 0, 127).
    for (int i = 0; i < 256; ++i)
        colours.append(QColor::fromRgb(qRgb(i, 255 - i, i / 2)));
    return colours;
}

SpecialCharacterRules displayRules()
{
    SpecialCharacterRules rules = TerminalSettings().rules;
    rules.FilterASCIIescapeSequences = true;
    rules.HandleANSIFormatting = true;
    rules.EnableBell = true;
    rules.ConvertNonPrint = true;
    return rules;
}

// The chain as a window runs it block after block: the rules, the decoder and the styler keep
// their buffers from one block to the next.
void runChain(benchmark::State &state, const SpecialCharacterRules &rules)
{
    const QByteArray text = mixedAnsiText(state.range(0));
    ReceiveDecoder decoder;
    AnsiStyler styler;
    styler.palette = palette();
    // These three live outside the loop so that their memory can be reused from pass to pass. Each
    // stage's output is the next one's input, so the order of the calls below is fixed.
    QByteArray shown;
    QString decoded;
    QList<AnsiStyleSpan> spans;
    for (auto _ : state) {
        rules.SpecialCharacterHandling(text, false, shown);
        decoder.decode(shown, decoded);
        styler.StyleTextInPlace(decoded, true, spans);
        benchmark::DoNotOptimize(spans.constData());
    }
    // The rate counts the raw input bytes, not what is left after filtering: 100 passes over
    // 10,000 bytes count as 1,000,000.
    state.SetBytesProcessed(state.iterations() * text.size());
    state.counters["runs"] = double(spans.size());
}

// The same through the calls that return new values, with fresh objects for every block.
void BM_TextChainOneShot(benchmark::State &state)
{
    const QByteArray text = mixedAnsiText(state.range(0));
    // Built once, outside the loop, so a pass pays for handing the colours to its new styler but
    // not for computing them.
    const QList<QColor> colours = palette();
    SpecialCharacterRules rules = displayRules();
    qsizetype runs = 0;
    for (auto _ : state) {
        ReceiveDecoder decoder;
        AnsiStyler styler;
        styler.palette = colours;
        const QByteArray shown = rules.SpecialCharacterHandling(text, false);
        const QList<AnsiStyleRun> styled = styler.StyleTextData(decoder.decode(shown), false);
        runs = styled.size();
        benchmark::DoNotOptimize(styled.constData());
    }
    state.SetBytesProcessed(state.iterations() * text.size());
    state.counters["runs"] = double(runs);
}

void BM_TextChain(benchmark::State &state)
{
    runChain(state, displayRules());
}

void BM_TextChainEveryRule(benchmark::State &state)
{
    // Starts from the same rules as BM_TextChain and switches more on, so the difference between
    // the two figures is the cost of the added rules on the same text.
    SpecialCharacterRules rules = displayRules();
    rules.ConvertESCD = rules.EnableEOT = rules.EnableETX = true;
    rules.HandleEscEnd = rules.HandleEscHome = rules.CombineCR = true;
    rules.EnableBackspace = rules.UseRealCR = rules.FormatTABtext = true;
    rules.ReplaceSpacesWithTAB = true;
    rules.ReplaceSpacesWithTABthreshold = 4;
    runChain(state, rules);
}

// The stages alone, to see where the time goes.
void BM_StageCharacterRules(benchmark::State &state)
{
    const QByteArray text = mixedAnsiText(state.range(0));
    const SpecialCharacterRules rules = displayRules();
    // The returned array is a temporary that lives until the end of the full expression, so the
    // pointer is still valid when DoNotOptimize takes it.
    for (auto _ : state)
        benchmark::DoNotOptimize(rules.SpecialCharacterHandling(text, false).constData());
    state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_StageDecode(benchmark::State &state)
{
    // The character rules run once, before the timing, so the decoder gets the input it has in the
    // chain. The rate below therefore counts filtered bytes.
    const QByteArray text =
        displayRules().SpecialCharacterHandling(mixedAnsiText(state.range(0)), false);
    for (auto _ : state) {
        // A new decoder for each pass keeps anything left from a cut-off end out of the next one.
        ReceiveDecoder decoder;
        benchmark::DoNotOptimize(decoder.decode(text).constData());
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_StageColourRuns(benchmark::State &state)
{
    const QString text = ReceiveDecoder().decode(
        displayRules().SpecialCharacterHandling(mixedAnsiText(state.range(0)), false));
    AnsiStyler styler;
    styler.palette = palette();
    QString work;
    QList<AnsiStyleSpan> spans;
    for (auto _ : state) {
        // resize(0) keeps the allocated memory, so later passes copy the text without allocating.
        // Assigning text instead would share its data, and the first change in place would have to
        // allocate a copy. The copying itself is part of the measured time.
        work.resize(0);
        work.append(text); // the styler works in place: start each pass from the input again
        styler.StyleTextInPlace(work, false, spans);
        benchmark::DoNotOptimize(spans.constData());
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

} // namespace

// Each Arg is the input size in bytes that the function reads as state.range(0). Three sizes a
// factor of ten apart show whether the time grows in proportion to the block.
BENCHMARK(BM_StageCharacterRules)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StageDecode)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StageColourRuns)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextChain)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextChainOneShot)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextChainEveryRule)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMicrosecond);
// Supplies main(), which runs the benchmarks registered above. No Qt application object is
// created, so the stages measured here have to work without one.
BENCHMARK_MAIN();
