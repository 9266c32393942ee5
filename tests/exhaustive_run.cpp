// Exhaustive runs against the long double reference, where the domain is
// small enough to take whole:
//   potencia_exhaustive reads [LENGTH]
//       every text of at most LENGTH (7) characters over the base's alphabet
//       (0-9 . + - e E and a blank), read as a base;
//   potencia_exhaustive render [FIRST LAST [RANDOM]]
//       every binary64 within 8 units in the last place of each six-digit
//       rounding midpoint of the decades 10^FIRST to 10^LAST (-30 to 30), and
//       of RANDOM (10000) random midpoints of every other decade;
//   potencia_exhaustive power [BITS [RANDOM]]
//       every exponent below 2^BITS (24) and RANDOM (2^20) random exponents up
//       to 2^31 - 1, for a dozen bases that reach overflow, underflow and ties.
// Prints every mismatch (the first 20 per thread), then a closing total;
// status 0 when all agree, 1 on a mismatch, 2 on bad arguments.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "model_comparison.h"
#include "operand_generator.h"
#include "runtime.h"

namespace {

using potencia::testing::OperandGenerator;

// Runs `task(index)` for every index below `count`, spread over the cores;
// `task` returns a mismatch's line or nothing.
std::uint64_t run_all(std::uint64_t count, const std::function<std::string(std::uint64_t)>& task) {
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<std::uint64_t> mismatches{0};
    std::mutex print;
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            potencia::runtime::_fpreset();
            int shown = 0;
            for (std::uint64_t i = t; i < count; i += threads) {
                const std::string difference = task(i);
                if (difference.empty()) continue;
                ++mismatches;
                if (shown++ < 20) {
                    const std::lock_guard<std::mutex> lock(print);
                    std::printf("MISMATCH %s\n", difference.c_str());
                }
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    return mismatches;
}

constexpr char kAlphabet[] = "0123456789.+-eE ";
constexpr std::uint64_t kAlphabetSize = sizeof kAlphabet - 1;

std::uint64_t exhaust_reads(int length) {
    // Texts of each length in turn; index i of length L spells i in base 16.
    std::uint64_t cases = 0, mismatches = 0;
    for (int size = 0; size <= length; ++size) {
        std::uint64_t count = 1;
        for (int i = 0; i < size; ++i) count *= kAlphabetSize;
        mismatches += run_all(count, [size](std::uint64_t index) {
            char text[16];
            for (int i = 0; i < size; ++i, index /= kAlphabetSize) text[i] = kAlphabet[index % kAlphabetSize];
            return potencia::testing::compare_real_read(std::string_view(text, static_cast<std::size_t>(size)));
        });
        cases += count;
    }
    std::printf("reads of up to %d characters: %llu texts, %llu mismatches\n", length,
                static_cast<unsigned long long>(cases), static_cast<unsigned long long>(mismatches));
    return mismatches;
}

// The binary64 nearest the midpoint (m + 1/2) * 10^(k - 5), m of six digits.
double midpoint(std::uint64_t m, int k) {
    char decimal[48];
    std::snprintf(decimal, sizeof decimal, "%llu5e%d", static_cast<unsigned long long>(m), k - 6);
    return std::strtod(decimal, nullptr);
}

std::string render_around(double centre) {
    double below = centre, above = centre;
    if (std::string d = potencia::testing::compare_rendering(centre); !d.empty()) return d;
    for (int step = 0; step < 8; ++step) {
        below = std::nextafter(below, 0.0);
        above = std::nextafter(above, HUGE_VAL);
        if (std::string d = potencia::testing::compare_rendering(below); !d.empty()) return d;
        if (std::string d = potencia::testing::compare_rendering(above); !d.empty()) return d;
        if (std::string d = potencia::testing::compare_rendering(-above); !d.empty()) return d;
    }
    return {};
}

std::uint64_t exhaust_rendering(int first, int last, std::uint64_t random_per_decade) {
    constexpr std::uint64_t kMidpointsPerDecade = 900000;  // m from 100000 to 999999
    constexpr int kLowestDecade = -324, kHighestDecade = 308;
    const auto full_decades = static_cast<std::uint64_t>(last - first + 1);
    std::uint64_t mismatches = run_all(full_decades * kMidpointsPerDecade, [first](std::uint64_t index) {
        const int k = first + static_cast<int>(index / kMidpointsPerDecade);
        return render_around(midpoint(100000 + index % kMidpointsPerDecade, k));
    });
    const auto other_decades = static_cast<std::uint64_t>(kHighestDecade - kLowestDecade + 1) - full_decades;
    mismatches += run_all(other_decades * random_per_decade, [=](std::uint64_t index) {
        int k = kLowestDecade + static_cast<int>(index / random_per_decade);
        if (k >= first) k += static_cast<int>(full_decades);
        OperandGenerator gen(index * 0x9E3779B97F4A7C15u + 7);
        return render_around(midpoint(100000 + gen.below(kMidpointsPerDecade), k));
    });
    const std::uint64_t centres = full_decades * kMidpointsPerDecade + other_decades * random_per_decade;
    std::printf(
        "rendering: %llu midpoints (decades 10^%d to 10^%d whole, %llu in each other), %llu values, "
        "%llu mismatches\n",
        static_cast<unsigned long long>(centres), first, last, static_cast<unsigned long long>(random_per_decade),
        static_cast<unsigned long long>(centres * 25), static_cast<unsigned long long>(mismatches));
    return mismatches;
}

// Bases whose powers overflow, underflow into subnormals and to zero, keep
// the sign, stay near 1 for millions of squarings, or land on ties of the
// double rounding (2.275^8 is the known one).
constexpr double kBases[] = {
    2.275,    1.1, 10.0, 0.1, -3.0, 0.5, 2.0, 0x1.0000000000001p0, 0x1.fffffffffffffp-1, -1.0000001, 1.4142135623730951,
    0x1p-1074};

std::uint64_t exhaust_powers(int bits, std::uint64_t random_count) {
    const std::uint64_t every = std::uint64_t{1} << bits;
    const std::uint64_t per_base = every + random_count;
    constexpr std::uint64_t kBaseCount = std::size(kBases);
    const std::uint64_t mismatches = run_all(kBaseCount * per_base, [=](std::uint64_t index) {
        const double x = kBases[index % kBaseCount];
        const std::uint64_t i = index / kBaseCount;
        std::int32_t n;
        if (i < every) {
            n = static_cast<std::int32_t>(i);
        } else {
            OperandGenerator gen(i * 0xBF58476D1CE4E5B9u + 11);
            n = static_cast<std::int32_t>(gen.next() >> 33);  // 0 to 2^31 - 1
        }
        return potencia::testing::compare_power(x, n);
    });
    std::printf("power loop: %llu bases, every exponent below 2^%d and %llu random ones, %llu cases, %llu mismatches\n",
                static_cast<unsigned long long>(kBaseCount), bits, static_cast<unsigned long long>(random_count),
                static_cast<unsigned long long>(kBaseCount * per_base), static_cast<unsigned long long>(mismatches));
    return mismatches;
}

bool parse_number(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && errno == 0 && value >= low && value <= high;
}

int usage() {
    std::fprintf(stderr,
                 "usage: potencia_exhaustive reads [LENGTH]\n"
                 "       potencia_exhaustive render [FIRST LAST [RANDOM]]\n"
                 "       potencia_exhaustive power [BITS [RANDOM]]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string what = argv[1];
    long a = 0, b = 0, c = 0;
    std::uint64_t mismatches = 0;
    if (what == "reads" && argc <= 3) {
        if (argc == 3 && !parse_number(argv[2], 0, 12, a)) return usage();
        mismatches = exhaust_reads(argc == 3 ? static_cast<int>(a) : 7);
    } else if (what == "render" && (argc == 2 || argc == 4 || argc == 5)) {
        a = -30, b = 30, c = 10000;
        if (argc >= 4 && (!parse_number(argv[2], -324, 308, a) || !parse_number(argv[3], a, 308, b))) return usage();
        if (argc == 5 && !parse_number(argv[4], 0, 900000, c)) return usage();
        mismatches = exhaust_rendering(static_cast<int>(a), static_cast<int>(b), static_cast<std::uint64_t>(c));
    } else if (what == "power" && argc <= 4) {
        a = 24, b = 1 << 20;
        if (argc >= 3 && !parse_number(argv[2], 0, 31, a)) return usage();
        if (argc == 4 && !parse_number(argv[3], 0, 1L << 30, b)) return usage();
        mismatches = exhaust_powers(static_cast<int>(a), static_cast<std::uint64_t>(b));
    } else {
        return usage();
    }
    return mismatches == 0 ? 0 : 1;
}
