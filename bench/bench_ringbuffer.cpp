// The receive ring buffer: a new capacity on a buffer that holds data, appends while it grows
// towards a large capacity, and appends once it wraps; a plain copy of the same bytes is the
// reference.
#include "receive/CircularStringBuffer.h"

#include <benchmark/benchmark.h>

#include <cstring>

#include <malloc.h>

namespace {

qint64 allocatedBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
}

// SetParameter RXBufferSize 2147483647 and back on a window's buffer holding 5,000 bytes.
void BM_RingHugeCapacity(benchmark::State &state)
{
    CircularStringBuffer buffer(10000);
    buffer.Append(QByteArray(5000, 'h'));
    qint64 grown = 0;
    for (auto _ : state) {
        const qint64 before = allocatedBytes();
        buffer.SetSize(2147483647);
        grown = std::max(grown, allocatedBytes() - before);
        buffer.SetSize(10000);
    }
    state.counters["allocated_MB"] = double(grown) / (1 << 20);
}
BENCHMARK(BM_RingHugeCapacity)->Unit(benchmark::kMicrosecond);

// Blocks of 4 KB from empty into a capacity of 2 GB: the block grows as they come.
void BM_RingFill(benchmark::State &state)
{
    const QByteArray block(4096, 'x');
    constexpr qsizetype total = 64 << 20;
    for (auto _ : state) {
        CircularStringBuffer buffer(2147483647);
        for (qsizetype sent = 0; sent < total; sent += block.size())
            buffer.Append(block);
        benchmark::DoNotOptimize(buffer.DataLength());
    }
    state.SetBytesProcessed(state.iterations() * total);
}
BENCHMARK(BM_RingFill)->Unit(benchmark::kMillisecond);

// Blocks of 4 KB into a full buffer of 1 MB: every append drops as much at the front.
void BM_RingWrap(benchmark::State &state)
{
    const QByteArray block(4096, 'x');
    constexpr qsizetype total = 64 << 20;
    CircularStringBuffer buffer(1 << 20);
    buffer.Append(QByteArray(1 << 20, 'f'));
    for (auto _ : state) {
        for (qsizetype sent = 0; sent < total; sent += block.size())
            buffer.Append(block);
        benchmark::DoNotOptimize(buffer.DataLength());
    }
    state.SetBytesProcessed(state.iterations() * total);
}
BENCHMARK(BM_RingWrap)->Unit(benchmark::kMillisecond);

// The reference: the same blocks copied into one block of 1 MB, round and round.
void BM_PlainCopy(benchmark::State &state)
{
    const QByteArray block(4096, 'x');
    constexpr qsizetype total = 64 << 20;
    QByteArray target(1 << 20, '\0');
    for (auto _ : state) {
        for (qsizetype sent = 0; sent < total; sent += block.size())
            std::memcpy(target.data() + sent % target.size(), block.constData(), block.size());
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(state.iterations() * total);
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
