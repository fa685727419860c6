/*
 * Times the construction of a 16-byte QByteArray, as a minimal benchmark program.
 */
#include <QByteArray>
#include <benchmark/benchmark.h>

static void BM_Noop(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QByteArray(16, 'x'));
}
BENCHMARK(BM_Noop);
BENCHMARK_MAIN();
