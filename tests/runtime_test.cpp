#include "runtime.h"

#include <gtest/gtest.h>

#include <new>

#include "extended/extended.h"

namespace potencia {
namespace {

TEST(RuntimeTest, ResetLoadsTheDefaultControlWord) {
    x87::set_control_word(0xFFFF);
    runtime::_fpreset();
    EXPECT_EQ(runtime::_control87(0, 0), 0x1332u);
    EXPECT_EQ(x87::control_word() & x87::kPrecisionMask, x87::kPrecision64);
    EXPECT_EQ(x87::control_word() & x87::kRoundingMask, x87::kRoundNearest);
}

TEST(RuntimeTest, ControlTakesOnlyTheMaskedBits) {
    runtime::_fpreset();
    EXPECT_EQ(runtime::_control87(0x0C00, 0x0C00), 0x1F32u);  // rounding toward zero
    EXPECT_EQ(runtime::_control87(0xFFFF, 0x0000), 0x1F32u);
    EXPECT_EQ(runtime::_control87(0x0000, 0x0300), 0x1C32u);  // 24-bit precision
    // Every one of the sixteen bits can be set and cleared; bits above them are dropped.
    for (unsigned bit = 0; bit < 16; ++bit) {
        EXPECT_EQ(runtime::_control87(1u << bit, 1u << bit) & (1u << bit), 1u << bit) << bit;
        EXPECT_EQ(runtime::_control87(0, 1u << bit) & (1u << bit), 0u) << bit;
    }
    runtime::_fpreset();
    EXPECT_EQ(runtime::_control87(0xFFFF0000u, 0xFFFF0000u), 0x1332u);
    EXPECT_EQ(runtime::_control87(0, 0), 0x1332u);
}

// Death tests need a child process, which WASI cannot start; there the
// abnormal end is checked on the built program instead.
#if GTEST_HAS_DEATH_TEST
int never_runs() { return 0; }
void fails_to_allocate() { throw std::bad_alloc(); }

// The exact bytes are checked end to end; on Windows the test framework reads
// the child's error stream in text mode, which turns CR LF into LF.
constexpr char kAbnormalEnd[] = "^\r?\nAbnormal program termination\r?\n$";

TEST(RuntimeDeathTest, AnExceptionAtStartUpEndsAbnormally) {
    EXPECT_EXIT(runtime::start(never_runs, fails_to_allocate), ::testing::ExitedWithCode(3), kAbnormalEnd);
}

TEST(RuntimeDeathTest, AbortWritesItsMessageAndEndsWithStatusThree) {
    EXPECT_EXIT(runtime::abort(), ::testing::ExitedWithCode(3), kAbnormalEnd);
}
#endif

}  // namespace
}  // namespace potencia
