// The software 80-bit unit against the x87 itself (x86 hosts), each
// operation as latency (a dependent chain) and as throughput (independent
// work), once with the x87's operands in registers and once in the
// program's pattern (two 80-bit loads, the operation, an 80-bit store);
// beside them the floors (one mul, one divq) and the add without branches
// (branch_free_add.h); and the power loop against the x87 running the same
// twice-rounded products and against plain binary64 multiplication, the
// floor.
#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "branch_free_add.h"
#include "extended/extended.h"
#include "paired.h"
#include "power.h"
#include "runtime.h"

#if defined(__x86_64__) || defined(__i386__)

namespace {

using potencia::Extended;
using potencia::bench::compare;

// add_without_branches is the add's other form, beside it as a diagnostic.
enum class Op { multiply, add, add_without_branches, divide };

constexpr bool is_sum(Op op) { return op == Op::add || op == Op::add_without_branches; }

// Inlined, as the operations are where the program calls them, so that the
// figures time the operation and not a call of this wrapper.
template <Op op>
[[gnu::always_inline]] inline Extended software(Extended a, Extended b) {
    if constexpr (op == Op::multiply) return potencia::multiply(a, b);
    if constexpr (op == Op::add) return potencia::add(a, b);
#if defined(__x86_64__)
    if constexpr (op == Op::add_without_branches) return potencia::bench::add_without_branches(a, b);
#endif
    if constexpr (op == Op::divide) return potencia::divide(a, b);
}

// The x87's 80-bit format has the software's layout: significand, then
// sign and exponent.
struct alignas(16) X87Value {
    unsigned char bytes[16];
};

X87Value to_x87(Extended value) {
    X87Value result{};
    std::memcpy(result.bytes, &value.significand, 8);
    std::memcpy(result.bytes + 8, &value.sign_exponent, 2);
    return result;
}

Extended from_x87(const X87Value& value) {
    Extended result{};
    std::memcpy(&result.significand, value.bytes, 8);
    std::memcpy(&result.sign_exponent, value.bytes + 8, 2);
    return result;
}

std::string hex(Extended v) {
    char text[32];
    std::snprintf(text, sizeof text, "%04X:%016" PRIX64, v.sign_exponent, v.significand);
    return text;
}

// 64-bit precision, to nearest, every exception masked: the setting the
// software has after _fpreset.
struct X87Setting {
    std::uint16_t saved = 0;
    X87Setting() {
        const std::uint16_t word = 0x037F;
        __asm__ volatile("fnstcw %0\n\tfldcw %1" : "=m"(saved) : "m"(word));
    }
    ~X87Setting() { __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(saved)); }
    X87Setting(const X87Setting&) = delete;
    X87Setting& operator=(const X87Setting&) = delete;
};

// The x87 loops, one per instruction. Each takes st(0) as the running value;
// "OP %st(k), %st" is st(0) = st(0) op st(k) in every assembler's reading.
#define POTENCIA_X87_LOOPS(name, instruction)                                                                          \
    /* A dependent chain in registers: v = (v op c) op d, `pairs` times. */                                            \
    void name##_chain_in_registers(X87Value& v, const X87Value& c, const X87Value& d, std::uint32_t pairs) {           \
        __asm__ volatile(                                                                                              \
            "fldt %[d]\n\tfldt %[c]\n\tfldt %[v]\n"                                                                    \
            "1:\n\t" instruction " %%st(1), %%st\n\t" instruction                                                      \
            " %%st(2), %%st\n\tdec %[n]\n\tjnz 1b\n\t"                                                                 \
            "fstpt %[v]\n\tfstp %%st(0)\n\tfstp %%st(0)"                                                               \
            : [v] "+m"(v), [n] "+r"(pairs)                                                                             \
            : [c] "m"(c), [d] "m"(d));                                                                                 \
    }                                                                                                                  \
    /* The same chain in the program's pattern: each operation loads both */                                           \
    /* operands from memory and stores its result. */                                                                  \
    void name##_chain_in_memory(X87Value& v, const X87Value& c, const X87Value& d, std::uint32_t pairs) {              \
        for (; pairs > 0; --pairs) {                                                                                   \
            __asm__ volatile("fldt %[c]\n\tfldt %[v]\n\t" instruction                                                  \
                             " %%st(1), %%st\n\tfstpt %[v]\n\tfstp %%st(0)\n\t"                                        \
                             "fldt %[d]\n\tfldt %[v]\n\t" instruction " %%st(1), %%st\n\tfstpt %[v]\n\tfstp %%st(0)"   \
                             : [v] "+m"(v)                                                                             \
                             : [c] "m"(c), [d] "m"(d));                                                                \
        }                                                                                                              \
    }                                                                                                                  \
    /* Four independent chains in registers, each step as above (pairs >= 1). */                                       \
    void name##_four_chains_in_registers(X87Value(&v)[4], const X87Value& c, const X87Value& d, std::uint32_t pairs) { \
        __asm__ volatile(                                                                                              \
            "fldt %[d]\n\tfldt %[c]\n\tfldt %[v3]\n\tfldt %[v2]\n\tfldt %[v1]\n\tfldt %[v0]\n"                         \
            "1:\n\t" instruction " %%st(4), %%st\n\tfxch %%st(1)\n\t" instruction                                      \
            " %%st(4), %%st\n\tfxch %%st(2)\n\t" instruction " %%st(4), %%st\n\tfxch %%st(3)\n\t" instruction          \
            " %%st(4), %%st\n\tfxch %%st(3)\n\tfxch %%st(2)\n\tfxch %%st(1)\n\t" instruction                           \
            " %%st(5), %%st\n\tfxch %%st(1)\n\t" instruction " %%st(5), %%st\n\tfxch %%st(2)\n\t" instruction          \
            " %%st(5), %%st\n\tfxch %%st(3)\n\t" instruction                                                           \
            " %%st(5), %%st\n\tfxch %%st(3)\n\tfxch %%st(2)\n\tfxch %%st(1)\n\t"                                       \
            "dec %[n]\n\tjnz 1b\n\t"                                                                                   \
            "fstpt %[v0]\n\tfstpt %[v1]\n\tfstpt %[v2]\n\tfstpt %[v3]\n\tfstp %%st(0)\n\tfstp %%st(0)"                 \
            : [v0] "+m"(v[0]), [v1] "+m"(v[1]), [v2] "+m"(v[2]), [v3] "+m"(v[3]), [n] "+r"(pairs)                      \
            : [c] "m"(c), [d] "m"(d));                                                                                 \
    }                                                                                                                  \
    /* Independent operations in the program's pattern: r[i] = a[i] op b[i]. */                                        \
    void name##_arrays_in_memory(const X87Value* a, const X87Value* b, X87Value* r, std::size_t count) {               \
        for (std::size_t i = 0; i < count; ++i) {                                                                      \
            __asm__ volatile("fldt %[b]\n\tfldt %[a]\n\t" instruction " %%st(1), %%st\n\tfstpt %[r]\n\tfstp %%st(0)"   \
                             : [r] "=m"(r[i])                                                                          \
                             : [a] "m"(a[i]), [b] "m"(b[i]));                                                          \
        }                                                                                                              \
    }

POTENCIA_X87_LOOPS(fmul, "fmul")
POTENCIA_X87_LOOPS(fadd, "fadd")
POTENCIA_X87_LOOPS(fdiv, "fdiv")
#undef POTENCIA_X87_LOOPS

struct X87Loops {
    void (*chain_in_registers)(X87Value&, const X87Value&, const X87Value&, std::uint32_t);
    void (*chain_in_memory)(X87Value&, const X87Value&, const X87Value&, std::uint32_t);
    void (*four_chains_in_registers)(X87Value (&)[4], const X87Value&, const X87Value&, std::uint32_t);
    void (*arrays_in_memory)(const X87Value*, const X87Value*, X87Value*, std::size_t);
};

template <Op op>
X87Loops x87_loops() {
    if constexpr (op == Op::multiply) {
        return {fmul_chain_in_registers, fmul_chain_in_memory, fmul_four_chains_in_registers, fmul_arrays_in_memory};
    } else if constexpr (is_sum(op)) {
        return {fadd_chain_in_registers, fadd_chain_in_memory, fadd_four_chains_in_registers, fadd_arrays_in_memory};
    } else {
        return {fdiv_chain_in_registers, fdiv_chain_in_memory, fdiv_four_chains_in_registers, fdiv_arrays_in_memory};
    }
}

Extended from_ratio(std::uint64_t numerator, std::uint64_t denominator) {
    return potencia::divide(potencia::extended_from_uint(numerator), potencia::extended_from_uint(denominator));
}

// The chain's two operands, chosen so that the running value stays near 1:
// c about 1.1 and d its rounded inverse for products and quotients; for
// sums c about 0.9 and d = -c, so that every second addition subtracts
// values of close exponents. Callers copy them into named locals: Clang 14's
// lambdas cannot capture a structured binding.
template <Op op>
std::pair<Extended, Extended> chain_operands() {
    if constexpr (is_sum(op)) {
        const Extended c = from_ratio(9, 10);
        return {c, potencia::negate(c)};
    } else {
        const Extended c = from_ratio(11, 10);
        return {c, potencia::divide(potencia::extended_from_uint(1), c)};
    }
}

// Which sums the independent operands make: mixed signs and exponents from
// equal to far apart, or one path only (the same signs, exponents 8 to 60
// apart), where the add's branches always go one way: beside the mixed
// sums, it shows what their mispredicted branches cost.
enum class Sums { mixed, one_path };

// Independent operands of the sizes the reads and the rendering meet.
template <Op op, Sums sums = Sums::mixed>
std::pair<std::vector<Extended>, std::vector<Extended>> array_operands(std::size_t count) {
    std::mt19937_64 random(42);
    std::vector<Extended> a, b;
    for (std::size_t i = 0; i < count; ++i) {
        const Extended x{static_cast<std::uint16_t>(0x3FFF - 40 + random() % 80), random() | 0x8000000000000000u};
        int distance = static_cast<int>(random() % 4);
        if (random() % 4 == 0) distance = static_cast<int>(random() % 70);
        if (sums == Sums::one_path) distance = 8 + static_cast<int>(random() % 53);
        Extended y{static_cast<std::uint16_t>(is_sum(op) ? x.sign_exponent - distance : 0x3FFF - 40 + random() % 80),
                   random() | 0x8000000000000000u};
        if (is_sum(op) && sums == Sums::mixed && random() % 2 == 0) y = potencia::negate(y);
        a.push_back(x);
        b.push_back(y);
    }
    return {a, b};
}

constexpr std::uint32_t kChainPairs = 2048;
constexpr std::size_t kArrayCount = 4096;

// The dependent chain on both sides; `in_memory` chooses the x87's form.
template <Op op, bool in_memory>
void latency(benchmark::State& state) {
    potencia::runtime::_fpreset();
    const X87Setting setting;
    const std::pair<Extended, Extended> chain = chain_operands<op>();
    const Extended c = chain.first, d = chain.second;
    const X87Value xc = to_x87(c), xd = to_x87(d);
    const X87Loops loops = x87_loops<op>();
    const auto x87_chain = in_memory ? loops.chain_in_memory : loops.chain_in_registers;
    Extended ours_value{};
    X87Value theirs_value{};
    const auto ours = [&] {
        const Extended cc = c, dd = d;
        Extended v = potencia::extended_from_uint(1);
        for (std::uint32_t i = 0; i < kChainPairs; ++i) v = software<op>(software<op>(v, cc), dd);
        ours_value = v;
    };
    const auto theirs = [&] {
        theirs_value = to_x87(potencia::extended_from_uint(1));
        x87_chain(theirs_value, xc, xd, kChainPairs);
    };
    const auto same_bits = [&]() -> std::string {
        ours();
        theirs();
        if (ours_value == from_x87(theirs_value)) return {};
        return "chains differ: software " + hex(ours_value) + " x87 " + hex(from_x87(theirs_value));
    };
    compare(state, same_bits, 2.0 * kChainPairs, ours, theirs);
}

#if defined(__x86_64__)
// The floors under the software's latency: the one 64-bit instruction that
// its multiply and its divide cannot do without, alone in a dependent
// chain, beside the x87's chain in registers. They form no 80-bit result,
// so there are no bits to compare. The multiply's floor is mul, the top
// half of the product with the integer bit set again (an or); the divide's
// is divq of a 128-bit dividend whose high word, the last quotient halved,
// lies below the divisor (whose top bit is set), so the quotient fits. Each
// result has its top bit set again, as the software's significands have:
// the divider's time grows with the quotient's bits, and a chain left to
// itself shrinks to 0 within a few hundred steps, where divq is fast.
std::uint64_t mul_chain(std::uint64_t value, std::uint64_t factor, std::uint32_t steps) {
    for (; steps > 0; --steps) {
        std::uint64_t high;
        std::uint64_t low = value;
        __asm__("mulq %[f]" : "+a"(low), "=d"(high) : [f] "r"(factor));
        value = high | 0x8000000000000000u;
    }
    return value;
}

std::uint64_t divq_chain(std::uint64_t value, std::uint64_t divisor, std::uint32_t steps) {
    for (; steps > 0; --steps) {
        std::uint64_t high = value >> 1;
        std::uint64_t low = value;
        __asm__("divq %[d]" : "+a"(low), "+d"(high) : [d] "r"(divisor));
        value = low | 0x8000000000000000u;
    }
    return value;
}

template <Op op>
void instruction_floor(benchmark::State& state) {
    potencia::runtime::_fpreset();
    const X87Setting setting;
    const std::pair<Extended, Extended> chain = chain_operands<op>();
    const Extended c = chain.first, d = chain.second;
    const X87Value xc = to_x87(c), xd = to_x87(d);
    const auto x87_chain = x87_loops<op>().chain_in_registers;
    std::uint64_t ours_value = 0;
    X87Value theirs_value{};
    const auto ours = [&] {
        const std::uint64_t start = potencia::extended_from_uint(1).significand;
        ours_value = op == Op::multiply ? mul_chain(start, c.significand, 2 * kChainPairs)
                                        : divq_chain(start, c.significand, 2 * kChainPairs);
        benchmark::DoNotOptimize(ours_value);
    };
    const auto theirs = [&] {
        theirs_value = to_x87(potencia::extended_from_uint(1));
        x87_chain(theirs_value, xc, xd, kChainPairs);
    };
    compare(
        state, [] { return std::string{}; }, 2.0 * kChainPairs, ours, theirs);
}
#endif

template <Op op>
void throughput_against_registers(benchmark::State& state) {
    potencia::runtime::_fpreset();
    const X87Setting setting;
    const std::pair<Extended, Extended> chain = chain_operands<op>();
    const Extended c = chain.first, d = chain.second;
    const X87Value xc = to_x87(c), xd = to_x87(d);
    const X87Loops loops = x87_loops<op>();
    const Extended starts[4] = {potencia::extended_from_uint(1), from_ratio(5, 4), from_ratio(3, 2), from_ratio(7, 4)};
    Extended ours_values[4];
    X87Value theirs_values[4];
    const auto ours = [&] {
        Extended v0 = starts[0], v1 = starts[1], v2 = starts[2], v3 = starts[3];
        for (std::uint32_t i = 0; i < kChainPairs; ++i) {
            v0 = software<op>(v0, c);
            v1 = software<op>(v1, c);
            v2 = software<op>(v2, c);
            v3 = software<op>(v3, c);
            v0 = software<op>(v0, d);
            v1 = software<op>(v1, d);
            v2 = software<op>(v2, d);
            v3 = software<op>(v3, d);
        }
        ours_values[0] = v0;
        ours_values[1] = v1;
        ours_values[2] = v2;
        ours_values[3] = v3;
    };
    const auto theirs = [&] {
        for (int k = 0; k < 4; ++k) theirs_values[k] = to_x87(starts[k]);
        loops.four_chains_in_registers(theirs_values, xc, xd, kChainPairs);
    };
    const auto same_bits = [&]() -> std::string {
        ours();
        theirs();
        for (int k = 0; k < 4; ++k) {
            if (ours_values[k] != from_x87(theirs_values[k])) {
                return "chain " + std::to_string(k) + " differs: software " + hex(ours_values[k]) + " x87 " +
                       hex(from_x87(theirs_values[k]));
            }
        }
        return {};
    };
    compare(state, same_bits, 8.0 * kChainPairs, ours, theirs);
}

template <Op op, Sums sums = Sums::mixed>
void throughput_against_memory(benchmark::State& state) {
    potencia::runtime::_fpreset();
    const X87Setting setting;
    const std::size_t sets = potencia::bench::input_sets(state);
    const std::pair<std::vector<Extended>, std::vector<Extended>> operands =
        array_operands<op, sums>(kArrayCount * sets);
    const std::vector<Extended>& a = operands.first;
    const std::vector<Extended>& b = operands.second;
    std::vector<X87Value> xa, xb, xr(kArrayCount);
    for (std::size_t i = 0; i < a.size(); ++i) {
        xa.push_back(to_x87(a[i]));
        xb.push_back(to_x87(b[i]));
    }
    std::vector<Extended> r(kArrayCount);
    const X87Loops loops = x87_loops<op>();
    potencia::bench::InputSets sets_of_pairs(a.size(), kArrayCount);
    // Local pointers, as the x87 loop gets them in registers, so that no
    // store makes a pass reload the vectors' data pointers.
    const auto ours = [&] {
        const Extended* const pa = a.data() + sets_of_pairs.first();
        const Extended* const pb = b.data() + sets_of_pairs.first();
        Extended* const pr = r.data();
        for (std::size_t i = 0; i < kArrayCount; ++i) pr[i] = software<op>(pa[i], pb[i]);
    };
    const auto theirs = [&] {
        const std::size_t first = sets_of_pairs.first();
        loops.arrays_in_memory(xa.data() + first, xb.data() + first, xr.data(), kArrayCount);
    };
    const auto same_bits = [&] {
        return sets_of_pairs.check_each([&]() -> std::string {
            ours();
            theirs();
            const std::size_t first = sets_of_pairs.first();
            for (std::size_t i = 0; i < kArrayCount; ++i) {
                if (r[i] != from_x87(xr[i])) {
                    return hex(a[first + i]) + " " + hex(b[first + i]) + ": software " + hex(r[i]) + " x87 " +
                           hex(from_x87(xr[i]));
                }
            }
            return {};
        });
    };
    compare(state, same_bits, static_cast<double>(kArrayCount), ours, theirs, [&] { sets_of_pairs.next(); });
}

// The x87 running the power loop's products: fmul at 64-bit precision on
// two binary64 loads, then a binary64 store, which the next product reloads.
double x87_raise(double x, std::int32_t n) {
    double pot = 1;
    double ter = x;
    while (n > 0) {
        if (n % 2 == 1) __asm__ volatile("fldl %1\n\tfmull %2\n\tfstpl %0" : "=m"(pot) : "m"(pot), "m"(ter));
        __asm__ volatile("fldl %1\n\tfmull %1\n\tfstpl %0" : "=m"(ter) : "m"(ter));
        n /= 2;
    }
    return pot;
}

// The floor: the loop in plain binary64, one rounding per product.
double plain_raise(double x, std::int32_t n) {
    double pot = 1;
    double ter = x;
    while (n > 0) {
        if (n % 2 == 1) pot *= ter;
        ter *= ter;
        n /= 2;
    }
    return pot;
}

// Bases whose powers stay within binary64 up to the last square, on which
// all three loops agree.
std::vector<double> power_bases(std::int32_t n) {
    std::mt19937_64 random(n);
    std::vector<double> bases;
    while (bases.size() < 64) {
        const double unit = static_cast<double>(random() >> 11) * 0x1p-53;
        const double x = n > 100000 ? 1 + unit * 6e-9 : 0.7 + unit * 1.2;
        if (std::bit_cast<std::uint64_t>(potencia::raise(x, n)) == std::bit_cast<std::uint64_t>(x87_raise(x, n)) &&
            potencia::raise(x, n) == plain_raise(x, n)) {
            bases.push_back(x);
        }
    }
    return bases;
}

template <double (*Theirs)(double, std::int32_t)>
void power_loop(benchmark::State& state) {
    potencia::runtime::_fpreset();
    const X87Setting setting;
    const auto n = static_cast<std::int32_t>(state.range(0));
    potencia::bench::rounds_log().current += "/" + std::to_string(n);  // as Google Benchmark names it
    const std::vector<double> bases = power_bases(n);
    double ours_sum = 0, theirs_sum = 0;
    const auto ours = [&] {
        for (const double x : bases) ours_sum += potencia::raise(x, n);
    };
    const auto theirs = [&] {
        for (const double x : bases) theirs_sum += Theirs(x, n);
    };
    const auto same_bits = [&]() -> std::string {
        for (const double x : bases) {
            if (std::bit_cast<std::uint64_t>(potencia::raise(x, n)) != std::bit_cast<std::uint64_t>(Theirs(x, n)))
                return "powers differ";
        }
        return {};
    };
    compare(state, same_bits, static_cast<double>(bases.size()), ours, theirs);
    benchmark::DoNotOptimize(ours_sum);
    benchmark::DoNotOptimize(theirs_sum);
}

}  // namespace

void register_arithmetic_benchmarks(int rounds) {
    const auto add = [rounds](const char* name, void (*function)(benchmark::State&)) {
        return potencia::bench::register_comparison(name, function, rounds);
    };
    add("multiply/latency/x87_registers", latency<Op::multiply, false>);
    add("multiply/latency/x87_memory", latency<Op::multiply, true>);
    add("multiply/throughput/x87_registers", throughput_against_registers<Op::multiply>);
    add("multiply/throughput/x87_memory", throughput_against_memory<Op::multiply>);
    add("add/latency/x87_registers", latency<Op::add, false>);
    add("add/latency/x87_memory", latency<Op::add, true>);
    add("add/throughput/x87_registers", throughput_against_registers<Op::add>);
    add("add/throughput/x87_memory", throughput_against_memory<Op::add>);
    add("add/throughput_one_path/x87_memory", throughput_against_memory<Op::add, Sums::one_path>);
    add("divide/latency/x87_registers", latency<Op::divide, false>);
    add("divide/latency/x87_memory", latency<Op::divide, true>);
    add("divide/throughput/x87_registers", throughput_against_registers<Op::divide>);
    add("divide/throughput/x87_memory", throughput_against_memory<Op::divide>);
#if defined(__x86_64__)
    add("multiply/floor/x87_registers", instruction_floor<Op::multiply>);
    add("divide/floor/x87_registers", instruction_floor<Op::divide>);
    add("add_without_branches/latency/x87_registers", latency<Op::add_without_branches, false>);
    add("add_without_branches/throughput/x87_memory", throughput_against_memory<Op::add_without_branches>);
#endif
    add("power/x87", power_loop<x87_raise>)->Arg(1000)->Arg(2147483647);
    add("power/plain_double", power_loop<plain_raise>)->Arg(1000)->Arg(2147483647);
}

#else

void register_arithmetic_benchmarks(int) {}

#endif
