// The software 80-bit unit against the x87 hardware, operation by operation,
// under every precision and rounding control. Used by the unit test (a slice)
// and by the long-run program (any count).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace potencia::testing {

enum class Operation { multiply, divide, add, round_to_integer, narrow, widen, compare, multiply_to_double };
inline constexpr Operation kAllOperations[] = {
    Operation::multiply, Operation::divide, Operation::add,     Operation::round_to_integer,
    Operation::narrow,   Operation::widen,  Operation::compare, Operation::multiply_to_double};

const char* operation_name(Operation operation);

struct DifferentialTotals {
    std::uint64_t cases = 0;
    std::uint64_t mismatches = 0;
};

// Runs `cases_per_setting` cases under each of the twelve control settings
// (comparison, which no setting affects, runs them all the same); calls
// `report` with a line, operands and results in hex, for every mismatch.
DifferentialTotals run_x87_differential(Operation operation, std::uint64_t cases_per_setting, std::uint64_t seed,
                                        const std::function<void(const std::string&)>& report);

// Runs a fixed sweep of edge operands (below) through `operation` under each
// of the twelve settings; reports as above.
DifferentialTotals run_x87_edge_sweep(Operation operation, const std::function<void(const std::string&)>& report);

}  // namespace potencia::testing
