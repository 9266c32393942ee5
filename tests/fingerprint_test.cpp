// Every target must compute the same bits. On x86 the differential tests
// prove these operations equal to the x87; here a hash of their results over
// fixed operands is checked on every target, including those without an x87
// (aarch64) and those without 128-bit integers (32-bit Windows).
//
// The hashes depend on the operands as much as on the results: they come
// from OperandGenerator (tests/operand_generator.h) and the text formats
// below. Changing either changes the hashes without any result changing;
// then, and only then, re-record them: run this test natively on x86-64
// after the x87 differential and the model tests have passed on the same
// tree, and copy the hash the failure prints. A hash that changes when only
// the program's code changed is a changed result, never a re-recording.
#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "extended/extended.h"
#include "memory_streams.h"
#include "operand_generator.h"
#include "power.h"
#include "reading.h"
#include "rendering.h"
#include "runtime.h"

namespace potencia {
namespace {

using testing::OperandGenerator;

class Fingerprint {
public:
    void add(std::uint64_t value) {
        for (int i = 0; i < 8; ++i) {
            hash_ = (hash_ ^ ((value >> (8 * i)) & 0xFF)) * 0x100000001B3u;  // FNV-1a
        }
    }
    void add(Extended value) {
        add(value.significand);
        add(value.sign_exponent);
    }
    [[nodiscard]] std::string hex() const {
        char text[20];
        std::snprintf(text, sizeof text, "%016" PRIx64, hash_);
        return text;
    }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325u;
};

constexpr std::uint16_t kSettings[] = {0x007F, 0x027F, 0x037F, 0x047F, 0x0B7F, 0x0F7F, 0x1332};

TEST(FingerprintTest, ArithmeticUnderEveryControlWord) {
    Fingerprint print;
    OperandGenerator gen(2024);
    for (const std::uint16_t cw : kSettings) {
        x87::set_control_word(cw);
        for (int i = 0; i < 100000; ++i) {
            const Extended a = gen.operand();
            const Extended b = gen.coin() ? gen.operand() : gen.with_exponent(16383 * 2 - a.biased_exponent());
            print.add(multiply(a, b));
            print.add(divide(a, b));
            print.add(add(a, b));
            print.add(round_to_integer(gen.for_rounding()));
            print.add(std::bit_cast<std::uint64_t>(narrow_to_double(gen.for_narrowing())));
            print.add(static_cast<std::uint64_t>(is_less(a, b)));
        }
    }
    runtime::_fpreset();
    EXPECT_EQ(print.hex(), "28ad458e5c81d1db");
}

TEST(FingerprintTest, ReadsPowersAndTexts) {
    runtime::_fpreset();
    Fingerprint print;
    OperandGenerator gen(2025);
    for (int i = 0; i < 200000; ++i) {
        // A real number, a whole number, a power and a rendering.
        // One draw per statement: the order of a call's arguments is not fixed.
        const char* sign = gen.coin() ? "-" : "";
        const std::uint64_t whole_part = gen.next();
        const auto integer = static_cast<unsigned long long>(whole_part >> gen.below(64));
        const std::uint64_t fraction_part = gen.next();
        const auto fraction = static_cast<unsigned long long>(fraction_part >> gen.below(64));
        const int exponent = static_cast<int>(gen.below(700)) - 350;
        const long long whole = static_cast<long long>(gen.next() >> 31) - (1LL << 32);
        char text[80];
        std::snprintf(text, sizeof text, "%s%llu.%llue%d %lld", sign, integer, fraction, exponent, whole);
        testing::MemorySource source(text, 64);
        InputStream in(source, 64);
        double x = 0;
        std::int32_t n = 0;
        in >> x >> n;
        print.add(std::bit_cast<std::uint64_t>(x));
        print.add(static_cast<std::uint32_t>(n));
        const double power = potencia::raise(x, static_cast<std::int32_t>(gen.below(2000)));
        print.add(std::bit_cast<std::uint64_t>(power));
        char rendered[kMaxRenderedLength];
        const std::size_t length = render(gen.coin() ? power : std::bit_cast<double>(gen.next()), rendered);
        for (std::size_t k = 0; k < length; ++k) print.add(static_cast<std::uint64_t>(rendered[k]));
    }
    EXPECT_EQ(print.hex(), "22e7a29d618e1b5e");
}

}  // namespace
}  // namespace potencia
