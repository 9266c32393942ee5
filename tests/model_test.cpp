// The program's reads, power loop and rendering against the long double
// reference, over millions of generated inputs. x86 hosts only.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "floating_point.h"
#include "model_comparison.h"
#include "operand_generator.h"
#include "runtime.h"
#include "start_up_settings.h"
#include "x87_hardware.h"

namespace potencia {
namespace {

using testing::OperandGenerator;

#if defined(POTENCIA_SANITIZED)
constexpr int kScale = 10;  // instrumented builds run a tenth of the cases
#else
constexpr int kScale = 1;
#endif

// Texts of every shape the real-number read meets, well formed or not.
class TextGenerator {
public:
    explicit TextGenerator(std::uint64_t seed) : gen_(seed) {}

    std::string text() {
        // A long mantissa with a scale at or below -4931 whose value still
        // lands in the binary64 range: the path through 10^-2466.
        if (gen_.below(400) == 0) {
            const std::size_t length = 4600 + gen_.below(330);
            const long shift = static_cast<long>(length) + static_cast<long>(gen_.below(630)) - 300;
            return digits(length) + "e-" + std::to_string(shift);
        }
        std::string s;
        static const char kBlanks[] = " \t\n\v\f";
        for (std::uint64_t i = gen_.below(3); i > 0; --i) s += kBlanks[gen_.below(5)];
        switch (gen_.below(6)) {
            case 0: s += '-'; break;
            case 1: s += '+'; break;
            default: break;
        }
        if (gen_.below(8) == 0) s += std::string(gen_.below(30), '0');
        s += digits(integer_length());
        if (gen_.below(2) == 0) {
            s += '.';
            s += digits(integer_length());
        }
        if (gen_.below(2) == 0) {
            s += gen_.coin() ? 'e' : 'E';
            switch (gen_.below(4)) {
                case 0: s += '-'; break;
                case 1: s += '+'; break;
                default: break;
            }
            s += exponent();
        }
        static const char kEndings[] = "x.,e+-5 \nE";
        if (gen_.below(3) == 0) s += kEndings[gen_.below(10)];
        return s;
    }

private:
    std::size_t integer_length() {
        const std::uint64_t pick = gen_.below(500);
        if (pick == 0) return 4900 + gen_.below(100);  // near the accumulator's limit
        if (pick <= 50) return 0;
        if (pick <= 100) return 18 + gen_.below(4);  // around the 64-bit fast path's end
        return gen_.below(25);
    }
    std::string digits(std::size_t count) {
        std::string s;
        for (std::size_t i = 0; i < count; ++i) s += static_cast<char>('0' + gen_.below(10));
        return s;
    }
    std::string exponent() {
        static const long kEdges[] = {4931, 4932, 4933, 2466, 7397, 308, 324, 4951, 4950, 49320, 493200};
        long e;
        switch (gen_.below(4)) {
            case 0: e = kEdges[gen_.below(11)] + static_cast<long>(gen_.below(7)) - 3; break;
            case 1: e = static_cast<long>(gen_.below(10000)); break;
            case 2: return digits(gen_.below(3));  // possibly no digit at all
            default: e = static_cast<long>(gen_.below(400)); break;
        }
        return std::to_string(e < 0 ? -e : e);
    }
    OperandGenerator gen_;
};

using ModelTest = testing::StartUpSettingsTest;

TEST_F(ModelTest, RealNumberReadAgreesWithTheReference) {
    TextGenerator texts(77);
    int failures = 0;
    const int cases = 2000000 / kScale;
    for (int i = 0; i < cases && failures < 10; ++i) {
        const std::string difference = testing::compare_real_read(texts.text());
        if (!difference.empty()) {
            ++failures;
            ADD_FAILURE() << difference;
        }
    }
}

// A mantissa of `length` random digits from `seed` (as drawn here) and an
// exponent: long enough that a scale at or below -4931 still gives a value in
// the binary64 range.
std::string long_mantissa(std::uint64_t seed, long exponent) {
    OperandGenerator gen(seed);
    const std::size_t length = 4600 + gen.below(330);
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('0' + gen.below(10));
    return text + "e" + std::to_string(exponent);
}

// Texts at the edges of the scaling: through the step by 10^-2466 (each found
// to change the last bit when that constant is off by one unit) and at the
// scale where the step begins; exponents whose digits stop counting at the
// limit, with a mantissa whose scale brings them back into range.
TEST_F(ModelTest, ReadsAtTheScaleEdgesAgreeWithTheReference) {
    const std::string zeros(49316, '0');
    const std::string texts[] = {
        long_mantissa(3, -5015),
        long_mantissa(4, -5003),
        long_mantissa(254, -4931),
        long_mantissa(87, -4930),
        long_mantissa(87, -4932),
        "0." + zeros + "1e49320",
        "0." + zeros + "1e493205",
        "0." + zeros + "1e493191",
        "0." + zeros + "1e4931999",
        "1" + zeros + "e-49320",
        "1" + zeros + "e-493205",
        "1" + zeros + "e-493191",
        "1e493200",
        "1e-493201",
        "0e999999",
    };
    for (const std::string& text : texts) {
        const std::string difference = testing::compare_real_read(text);
        EXPECT_TRUE(difference.empty()) << difference;
    }
}

// Up to the fold's exact-integer limit the read may use a 64-bit integer;
// beyond it every step rounds at the precision in force. Checked under 24,
// 53 and 64 bits against the same fold done by the x87 itself, on whole
// numbers around 2^precision and ten times that.
TEST_F(ModelTest, TheExactIntegerFoldEndsWherePrecisionEnds) {
    using testing::kAllMasked;
    for (const auto& [precision, bits] :
         {std::pair{x87::kPrecision24, 24}, std::pair{x87::kPrecision53, 53}, std::pair{x87::kPrecision64, 64}}) {
        const std::uint16_t cw = kAllMasked | precision | x87::kRoundNearest;
        const Extended ten = extended_from_uint(10);
        for (const int extra_digits : {0, 1, 2}) {
            for (int offset = -40; offset <= 40; ++offset) {
                // 2^bits + offset, then `extra_digits` more digits 5.
                std::string text = std::to_string((bits == 64 ? 0 : std::uint64_t{1} << bits) + offset);
                if (bits == 64)
                    text = offset < 0 ? std::to_string(~std::uint64_t{0} - (-offset - 1))
                                      : "1844674407370955" + std::to_string(1616 + offset);
                text += std::string(static_cast<std::size_t>(extra_digits), '5');
                Extended folded = extended_from_uint(0);
                for (const char digit : text) {
                    folded = x87_hardware::binary(x87_hardware::Op::multiply, folded, ten, cw);
                    folded = x87_hardware::binary(x87_hardware::Op::add, folded,
                                                  extended_from_uint(static_cast<unsigned>(digit - '0')), cw);
                }
                const std::uint64_t expected = x87_hardware::narrow_to_double_bits(folded, cw);
                x87::set_control_word(cw);
                testing::MemorySource source(text, 4096);
                InputStream in(source, 4096);
                double x = 0;
                read_real(in, x);
                runtime::_fpreset();
                EXPECT_EQ(std::bit_cast<std::uint64_t>(x), expected) << text << " at " << bits << " bits";
            }
        }
    }
}

TEST_F(ModelTest, PowerLoopAgreesWithTheReference) {
    OperandGenerator gen(78);
    int failures = 0;
    const int cases = 1000000 / kScale;
    for (int i = 0; i < cases && failures < 10; ++i) {
        double x;
        switch (gen.below(4)) {
            case 0: x = 1.0 + std::ldexp(static_cast<double>(gen.below(1 << 20)) - (1 << 19), -52); break;  // near 1
            case 1: x = std::bit_cast<double>(gen.next()); break;
            case 2: x = std::ldexp(static_cast<double>(gen.below(1000)) + 1, -static_cast<int>(gen.below(12))); break;
            default:
                x = (gen.coin() ? -1 : 1) * std::ldexp(1.0 + std::ldexp(static_cast<double>(gen.next() >> 12), -52),
                                                       static_cast<int>(gen.below(40)) - 20);
        }
        const std::int32_t n =
            gen.coin() ? static_cast<std::int32_t>(gen.next() >> 33) : static_cast<std::int32_t>(gen.below(2000));
        const std::string difference = testing::compare_power(x, n);
        if (!difference.empty()) {
            ++failures;
            ADD_FAILURE() << difference;
        }
    }
}

TEST_F(ModelTest, RenderingAgreesWithTheReference) {
    OperandGenerator gen(79);
    int failures = 0;
    const int cases = 2000000 / kScale;
    for (int i = 0; i < cases && failures < 10; ++i) {
        double value;
        if (gen.coin()) {
            value = std::bit_cast<double>(gen.next());
        } else {
            // Near a six-digit midpoint: d.ddddd5 * 10^k and its neighbours.
            char decimal[40];
            std::snprintf(decimal, sizeof decimal, "%llu.%05llu5e%d", static_cast<unsigned long long>(1 + gen.below(9)),
                          static_cast<unsigned long long>(gen.below(100000)), static_cast<int>(gen.below(633)) - 324);
            value = std::strtod(decimal, nullptr);
            for (std::uint64_t step = gen.below(4); step > 0; --step) {
                value = std::nextafter(value, gen.coin() ? 0.0 : HUGE_VAL);
            }
        }
        const std::string difference = testing::compare_rendering(value);
        if (!difference.empty()) {
            ++failures;
            ADD_FAILURE() << difference;
        }
    }
}

// The rendering's first estimate of the decimal position is read from the
// binary exponent and seven fraction bits; one correction suffices only if
// it is within one of the position. Both ends of every such interval of
// every binade render as the reference does.
TEST_F(ModelTest, RenderingAtBothEndsOfEverySeventhBitInterval) {
    int failures = 0;
    for (int exponent = -1074; exponent <= 1023 && failures < 20; ++exponent) {
        for (int t = 0; t < 128; ++t) {
            const double start = std::ldexp(1 + t / 128.0, exponent);
            const double end = std::nextafter(std::ldexp(1 + (t + 1) / 128.0, exponent), 0.0);
            for (const double value : {start, end}) {
                const std::string difference = testing::compare_rendering(value);
                if (!difference.empty()) {
                    ++failures;
                    ADD_FAILURE() << difference;
                }
            }
        }
    }
}

}  // namespace
}  // namespace potencia
