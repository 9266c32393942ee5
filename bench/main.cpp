// The comparisons, each one interleaved (see paired.h). --rounds=N sets the
// number of rounds of each, --rounds-log=FILE where they are appended;
// Google Benchmark's own flags follow.
#include <benchmark/benchmark.h>

#include "paired.h"

void register_arithmetic_benchmarks(int rounds);
void register_conversion_benchmarks(int rounds);

int main(int argc, char** argv) {
    const int rounds = potencia::bench::take_own_flags(argc, argv, 201);
    register_arithmetic_benchmarks(rounds);
    register_conversion_benchmarks(rounds);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
