// The software 80-bit unit against the x87's long double, on realistic
// operands: values of the sizes the reads and the rendering meet.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "extended.h"
#include "runtime.h"

namespace {

using potencia::Extended;

constexpr std::size_t kCount = 1024;

struct Operands {
    std::vector<Extended> a, b;
    std::vector<double> doubles;
    Operands() {
        std::mt19937_64 random(42);
        std::uniform_real_distribution<double> mantissa(1.0, 10.0);
        std::uniform_int_distribution<int> exponent(-300, 300);
        for (std::size_t i = 0; i < kCount; ++i) {
            const double x = mantissa(random) * std::pow(10.0, exponent(random));
            const double y = mantissa(random) * std::pow(10.0, exponent(random) / 10);
            doubles.push_back(x);
            a.push_back(potencia::extended_from_double(x));
            b.push_back(potencia::multiply(potencia::extended_from_double(y), potencia::extended_from_double(1.0 / 3)));
        }
    }
};

const Operands& operands() {
    static const Operands kOperands;
    return kOperands;
}

template <Extended (*Op)(Extended, Extended)>
void BM_Software(benchmark::State& state) {
    potencia::_fpreset();
    const Operands& o = operands();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Op(o.a[i], o.b[i]));
        i = (i + 1) % kCount;
    }
}
BENCHMARK(BM_Software<potencia::multiply>)->Name("multiply/software");
BENCHMARK(BM_Software<potencia::add>)->Name("add/software");
BENCHMARK(BM_Software<potencia::divide>)->Name("divide/software");

void BM_SoftwareNarrow(benchmark::State& state) {
    potencia::_fpreset();
    const Operands& o = operands();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(potencia::narrow_to_double(o.b[i]));
        i = (i + 1) % kCount;
    }
}
BENCHMARK(BM_SoftwareNarrow)->Name("narrow_to_double/software");

#if defined(__x86_64__) || defined(__i386__)
std::vector<long double> as_long_double(const std::vector<Extended>& values) {
    std::vector<long double> result(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        long double v = 0;
        std::memcpy(&v, &values[i].significand, 8);
        std::memcpy(reinterpret_cast<char*>(&v) + 8, &values[i].sign_exponent, 2);
        result[i] = v;
    }
    return result;
}

template <int Which>
void BM_X87(benchmark::State& state) {
    const std::vector<long double> a = as_long_double(operands().a);
    const std::vector<long double> b = as_long_double(operands().b);
    std::size_t i = 0;
    for (auto _ : state) {
        long double r;
        if constexpr (Which == 0) r = a[i] * b[i];
        if constexpr (Which == 1) r = a[i] + b[i];
        if constexpr (Which == 2) r = a[i] / b[i];
        benchmark::DoNotOptimize(r);
        i = (i + 1) % kCount;
    }
}
BENCHMARK(BM_X87<0>)->Name("multiply/x87");
BENCHMARK(BM_X87<1>)->Name("add/x87");
BENCHMARK(BM_X87<2>)->Name("divide/x87");

void BM_X87Narrow(benchmark::State& state) {
    const std::vector<long double> b = as_long_double(operands().b);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(static_cast<double>(b[i]));
        i = (i + 1) % kCount;
    }
}
BENCHMARK(BM_X87Narrow)->Name("narrow_to_double/x87");
#endif

}  // namespace
