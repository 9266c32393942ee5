// Each operation of the software 80-bit unit against the x87 hardware under
// all twelve precision and rounding settings. x86 hosts only.
#include <gtest/gtest.h>

#include <string>

#include "extended/extended.h"
#include "x87_differential.h"

namespace potencia {
namespace {

// Restores the software control word after each test.
class ExtendedAgainstX87 : public ::testing::TestWithParam<testing::Operation> {
protected:
    void TearDown() override { x87::set_control_word(x87::kInitialControlWord); }
};

// 100,000 generated cases per setting.
TEST_P(ExtendedAgainstX87, EveryPrecisionAndRounding) {
    int reported = 0;
    const testing::DifferentialTotals totals =
        testing::run_x87_differential(GetParam(), 100000, 1, [&](const std::string& line) {
            if (++reported <= 10) ADD_FAILURE() << line;
        });
    EXPECT_EQ(totals.cases, 1200000u);
    EXPECT_EQ(totals.mismatches, 0u);
}

// A fixed sweep of the edges: alignment and denormalising distances 0 to
// 131, overflow by a carry, the special and invalid encodings. A sweep that
// built no operands for an operation would prove nothing about it.
TEST_P(ExtendedAgainstX87, EdgeSweepUnderEveryPrecisionAndRounding) {
    int reported = 0;
    const testing::DifferentialTotals totals = testing::run_x87_edge_sweep(GetParam(), [&](const std::string& line) {
        if (++reported <= 10) ADD_FAILURE() << line;
    });
    EXPECT_GT(totals.cases, 0u) << "the sweep built no operands";
    EXPECT_EQ(totals.mismatches, 0u) << totals.cases << " cases";
}

INSTANTIATE_TEST_SUITE_P(Operations, ExtendedAgainstX87, ::testing::ValuesIn(testing::kAllOperations),
                         [](const auto& param_info) { return std::string(testing::operation_name(param_info.param)); });

}  // namespace
}  // namespace potencia
