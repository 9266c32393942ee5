// The long differential run of the software 80-bit unit against the x87:
//   potencia_x87_long_run [total-cases] [seed]
// spreads the cases over every operation and control setting, one thread per
// operation, prints each mismatch with its operands in hex, then the totals.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "x87_differential.h"

namespace {

// A whole decimal number and nothing else, so that "1e6" or "--help" is
// refused rather than read as 1 or 0.
bool parse_count(const char* text, std::uint64_t& value) {
    if (*text < '0' || *text > '9') return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoull(text, &end, 10);
    return *end == '\0' && errno == 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace potencia::testing;
    std::uint64_t total = 1000000000u;
    std::uint64_t seed = 2;
    // A run of no case would pass having compared nothing.
    if (argc > 3 || (argc > 1 && (!parse_count(argv[1], total) || total == 0)) ||
        (argc > 2 && !parse_count(argv[2], seed))) {
        std::fprintf(
            stderr,
            "usage: potencia_x87_long_run [TOTAL-CASES [SEED]]  (whole decimal numbers, TOTAL-CASES above 0)\n");
        return 2;
    }
    constexpr std::uint64_t kSettings = 12;
    constexpr std::uint64_t kOperations = std::size(kAllOperations);
    const std::uint64_t per_setting = (total + kOperations * kSettings - 1) / (kOperations * kSettings);

    std::mutex print;
    std::atomic<std::uint64_t> cases{0}, mismatches{0};
    std::vector<std::thread> workers;
    for (const Operation op : kAllOperations) {
        workers.emplace_back([&, op] {
            const DifferentialTotals totals = run_x87_differential(op, per_setting, seed, [&](const std::string& line) {
                const std::lock_guard<std::mutex> lock(print);
                std::printf("MISMATCH %s\n", line.c_str());
            });
            cases += totals.cases;
            mismatches += totals.mismatches;
            const std::lock_guard<std::mutex> lock(print);
            std::printf("%s: %llu cases, %llu mismatches\n", operation_name(op),
                        static_cast<unsigned long long>(totals.cases),
                        static_cast<unsigned long long>(totals.mismatches));
        });
    }
    for (std::thread& worker : workers) worker.join();
    std::printf("%llu passed, %llu failed\n", static_cast<unsigned long long>(cases - mismatches),
                static_cast<unsigned long long>(mismatches.load()));
    return mismatches == 0 ? 0 : 1;
}
