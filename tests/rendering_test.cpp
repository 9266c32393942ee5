#include "rendering.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "extended/extended.h"
#include "floating_point.h"
#include "memory_streams.h"
#include "runtime.h"
#include "start_up_settings.h"

namespace potencia {
namespace {

std::string text_of(double value) {
    char text[kMaxRenderedLength];
    return {text, render(value, text)};
}

struct RenderingCase {
    double value;
    const char* text;
};

template <std::size_t N>
void expect_texts(const RenderingCase (&cases)[N]) {
    for (const RenderingCase& c : cases) EXPECT_EQ(text_of(c.value), c.text) << std::hexfloat << c.value;
}

using RenderingTest = testing::StartUpSettingsTest;

TEST_F(RenderingTest, Table) {
    const RenderingCase cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {-8, "-8"},
        {8, "8"},
        {10.5, "10.5"},
        {0.125, "0.125"},
        {0.001, "0.001"},
        {-1.5, "-1.5"},
        {100, "100"},
        {1024, "1024"},
        {100000, "100000"},
        {123456, "123456"},
        {999998.5, "999998"},
        {999999.25, "999999"},
        {999999.5, "1e+06"},
        {1000000, "1e+06"},
        {1234565, "1.23456e+06"},
        {1234567, "1.23457e+06"},
        {1234575, "1.23458e+06"},
        {1.0 / 3, "0.333333"},
        {2.0 / 3, "0.666667"},
        {12345.65, "12345.6"},
        {0.1, "0.1"},
        {0.0001, "0.0001"},
        {0.000123456789, "0.000123457"},
        {9.999995e-5, "0.0001"},
        {9.999994e-5, "9.99999e-05"},
        {0.00001, "1e-05"},
        {-1.5e-10, "-1.5e-10"},
        {18446744073709551616.0, "1.84467e+19"},
        {1e100, "1e+100"},
        {1e-233, "1e-233"},
        {0x1p-1074, "4.94066e-324"},
        {0x1p-1022 - 0x1p-1074, "2.22507e-308"},
        {0x1p-1022, "2.22507e-308"},
        {1.7976931348623157e308, "1.79769e+308"},
        {-1.7976931348623157e308, "-1.79769e+308"},
        {717.5484124987059, "717.548"},
        {1e33, "1e+33"},
        // Extremely close to a midpoint: the digit that the 80-bit scaling gives.
        {9.310375e112, "9.31038e+112"},
        {5.870165e253, "5.87016e+253"},
        {9.120675e-137, "9.12068e-137"},
        {2.800635e-170, "2.80064e-170"},
        {7.063935e166, "7.06393e+166"},
        {std::numeric_limits<double>::infinity(), "+INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::bit_cast<double>(std::uint64_t{0x7FF8000000000000u}), "+NAN"},
        {std::bit_cast<double>(std::uint64_t{0xFFF0000000000001u}), "-NAN"},
    };
    expect_texts(cases);
}

// Values near a six-digit midpoint where the first estimate of the decimal
// exponent is one off and the correction's extra rounded step decides the
// last digit; each was found to change if one of the estimate's constants
// (19728, 154, the seven fraction bits, the rounding up) changed by one.
TEST_F(RenderingTest, TheFirstEstimateAndItsCorrection) {
    const RenderingCase cases[] = {
        {0x1.b1f966a582372p+481, "1.0584e+145"},  {0x1.7e91a1b554a16p-1017, "1.06405e-306"},
        {0x1.1ab59ac833dddp-1020, "9.8289e-308"}, {0x1.a173b3525d7ebp-964, "1.0458e-290"},
        {0x1.6034053d5652cp-987, "1.05183e-297"}, {0x1.1371874936a7bp-897, "1.01832e-270"},
    };
    expect_texts(cases);
}

// Plain and exponent notation meet at 0.0001 and 1e6, decided on the rounded value.
TEST_F(RenderingTest, NotationBoundariesAndLayout) {
    const RenderingCase cases[] = {
        {999999, "999999"},   {0.00012, "0.00012"},
        {120000, "120000"},   {1.5e-5, "1.5e-05"},
        {1.2e7, "1.2e+07"},   {-0.0001, "-0.0001"},
        {123.456, "123.456"}, {0.00123, "0.00123"},
        {1e21, "1e+21"},      {-9.87654321e-300, "-9.87654e-300"},
    };
    expect_texts(cases);
}

// Values already in [10^5, 10^6] are not scaled: a product by 10^0 would
// be exact at 64 bits but rounds at 24, and a value just above a half
// would become the half and round to even.
TEST_F(RenderingTest, ASixDigitValueIsNotScaledUnderAnyPrecision) {
    for (const std::uint16_t precision : {x87::kPrecision24, x87::kPrecision53, x87::kPrecision64}) {
        x87::set_control_word(static_cast<std::uint16_t>(testing::kAllMasked | precision));
        EXPECT_EQ(text_of(123456.50000001), "123457") << precision;
        EXPECT_EQ(text_of(654320.50000001), "654321") << precision;
    }
}

TEST_F(RenderingTest, StreamOperatorWritesTheTextAlone) {
    testing::MemorySink sink;
    OutputStream out(sink, 64);
    out << " A POTENCIA EH:  " << 1024.0;
    out.flush();
    EXPECT_EQ(sink.text, " A POTENCIA EH:  1024");
}

}  // namespace
}  // namespace potencia
