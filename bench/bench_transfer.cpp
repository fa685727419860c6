// Keys typed into one window and remote-control pings while another window of the same program
// transfers 10 MB over a socat pty pair (BM_WindowsDuringTransfers): how long keys and pings wait
// meanwhile, against the same while the lrzsz tools transfer and the program is idle. The
// program's own transfer speed and processor time, as a user measures them, are in
// bench_program_transfer, which drives the real program from outside.
#include "TransferWindows.h"

#include <QApplication>

#include <benchmark/benchmark.h>

using TransferWindows::BM_WindowsDuringTransfers;

BENCHMARK(BM_WindowsDuringTransfers)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

int main(int argc, char **argv)
{
    Bench::useDefaultPlatform();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
