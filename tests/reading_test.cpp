#include "reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "floating_point.h"
#include "memory_streams.h"
#include "powers_of_ten.h"
#include "runtime.h"
#include "start_up_settings.h"

namespace potencia {
namespace {

using Condition = InputStream::Condition;
using testing::drain;
using testing::MemorySource;

using ReadingTest = testing::StartUpSettingsTest;

constexpr std::uint64_t kUnchanged = 0x7FF4DEADBEEF0000u;  // a NaN the reads never produce

struct RealCase {
    const char* typed;
    std::uint64_t bits;  // kUnchanged: the read must not store
    const char* unread;
    Condition condition;
};

using testing::bits_of;

// The typed text followed by a line end, as a console delivers it, except
// where the case is about the end of input.
const RealCase kRealCases[] = {
    {"  12.5e1x\n", bits_of(125), "x\n", Condition::good},
    {"-.5\n", bits_of(-0.5), "\n", Condition::good},
    {"5.\n", bits_of(5), "\n", Condition::good},
    {"+7\n", bits_of(7), "\n", Condition::good},
    {"007.50\n", bits_of(7.5), "\n", Condition::good},
    {"-0\n", bits_of(-0.0), "\n", Condition::good},
    {"2,5\n", bits_of(2), ",5\n", Condition::good},
    // The characters next to the digits end a number too.
    {"9:30 \n", bits_of(9), ":30 \n", Condition::good},
    {"1/2 \n", bits_of(1), "/2 \n", Condition::good},
    {"1.2.3\n", bits_of(1.2), ".3\n", Condition::good},
    {"1e5.5\n", bits_of(100000), ".5\n", Condition::good},
    {"1E+05\n", bits_of(100000), "\n", Condition::good},
    {"0x10\n", bits_of(0), "x10\n", Condition::good},
    {"1e400\n", 0x7FEFFFFFFFFFFFFFu, "\n", Condition::good},
    {"-1e400\n", 0xFFEFFFFFFFFFFFFFu, "\n", Condition::good},
    {"1e99999999999\n", 0x7FEFFFFFFFFFFFFFu, "\n", Condition::good},
    {"1e-400\n", bits_of(0), "\n", Condition::good},
    {"-0.0e-999\n", bits_of(-0.0), "\n", Condition::good},
    {"2.5e-320\n", 0x00000000000013C4u, "\n", Condition::good},
    {"0.1\n", 0x3FB999999999999Au, "\n", Condition::good},
    // Rounded twice: the 64-bit value is a binary64 tie, which goes to even.
    {".888488\n", 0x3FEC6E7E62DC6E2Au, "\n", Condition::good},
    {"1e126\n", 0x5A17A2ECC414A040u, "\n", Condition::good},
    // 10^212 is built from rounded squares.
    {"58e212\n", 0x6C513A884D94F2C6u, "\n", Condition::good},
    {"1.7976931348623157e308\n", 0x7FEFFFFFFFFFFFFFu, "\n", Condition::good},
    // Just above the largest binary64, in its binade: still the largest, not +INF.
    {"1.7976931348623159e308\n", 0x7FEFFFFFFFFFFFFFu, "\n", Condition::good},
    {"-1.7976931348623159e308\n", 0xFFEFFFFFFFFFFFFFu, "\n", Condition::good},
    {"4.9406564584124654e-324\n", 1u, "\n", Condition::good},
    // A zero mantissa stays zero at any scale.
    {"0e5000\n", bits_of(0), "\n", Condition::good},
    {"-0e99999\n", bits_of(-0.0), "\n", Condition::good},
    {"42", bits_of(42), "", Condition::good},  // ends at the end of input: still good
    {"inf\n", kUnchanged, "inf\n", Condition::failed},
    {".\n", kUnchanged, "\n", Condition::failed},
    {"-x\n", kUnchanged, "x\n", Condition::failed},
    {"- 5\n", kUnchanged, " 5\n", Condition::failed},
    {"5e\n", kUnchanged, "\n", Condition::failed},
    {"5e+x\n", kUnchanged, "x\n", Condition::failed},
    {".e5\n", kUnchanged, "e5\n", Condition::failed},
    {"5e-", kUnchanged, "", Condition::failed_at_end},
    {"", kUnchanged, "", Condition::failed_at_end},
    {" \n\t\v\f\r\n", kUnchanged, "", Condition::failed_at_end},
    {"\xB5", kUnchanged, "\xB5", Condition::failed},
    // Low control bytes are characters like any other, never the end of input.
    {"\x01\n", kUnchanged, "\x01\n", Condition::failed},
    {"\x7F\n", kUnchanged, "\x7F\n", Condition::failed},
};

// The tables' texts come whole, a byte per request, or whole and then an
// empty reply before more text, as a terminal gives them after Ctrl-D
// twice: that end holds for the rest of the read, wherever the text stops,
// so the reply after it belongs to the next read and no result may change.
constexpr std::size_t kThenMore = 0;
MemorySource table_source(const std::string& typed, std::size_t chunk) {
    if (chunk == kThenMore) return MemorySource({typed, "", "9\n"});
    return {typed, chunk};
}

TEST_F(ReadingTest, RealNumberTable) {
    for (const RealCase& c : kRealCases) {
        // Whole at once and one byte per request: the result must not depend on the chunks.
        for (const std::size_t chunk : {std::size_t{4096}, std::size_t{1}, kThenMore}) {
            MemorySource source = table_source(c.typed, chunk);
            InputStream in(source, 16);
            double x = std::bit_cast<double>(kUnchanged);
            read_real(in, x);
            EXPECT_EQ(bits_of(x), c.bits) << "typed: " << c.typed << " got " << x;
            EXPECT_EQ(in.condition(), c.condition) << "typed: " << c.typed;
            EXPECT_EQ(drain(in), c.unread) << "typed: " << c.typed;
        }
    }
}

struct WholeCase {
    const char* typed;
    std::int64_t value;  // kNotStored: the read must not store
    const char* unread;
    Condition condition;
};
constexpr std::int64_t kNotStored = 0x7777777;

const WholeCase kWholeCases[] = {
    {"42\n", 42, "\n", Condition::good},
    {"-17\n", -17, "\n", Condition::good},
    {"+5\n", 5, "\n", Condition::good},
    {"010\n", 8, "\n", Condition::good},
    {"0777\n", 511, "\n", Condition::good},
    {"0x1A\n", 26, "\n", Condition::good},
    {"0X1a\n", 26, "\n", Condition::good},
    {"-0x10\n", -16, "\n", Condition::good},
    {"08\n", 0, "8\n", Condition::good},
    {"0178\n", 15, "8\n", Condition::good},
    {"00x10\n", 0, "x10\n", Condition::good},
    {"2.5\n", 2, ".5\n", Condition::good},
    {"1e5\n", 1, "e5\n", Condition::good},
    {"2147483648\n", -2147483648LL, "\n", Condition::good},
    {"3000000000\n", -1294967296LL, "\n", Condition::good},
    {"4294967295\n", -1, "\n", Condition::good},
    {"4294967298\n", 2, "\n", Condition::good},
    {"-4294967295\n", 1, "\n", Condition::good},
    {"0xFFFFFFFFF\n", -1, "\n", Condition::good},
    {"0x0\n", 0, "\n", Condition::good},
    {"0x00ff\n", 255, "\n", Condition::good},
    {"0xf", 15, "", Condition::good},
    {"0xaF0g", 2800, "g", Condition::good},
    {"0x`\n", kNotStored, "`\n", Condition::failed},
    {"0", 0, "", Condition::good},
    {"abc\n", kNotStored, "abc\n", Condition::failed},
    {"- 5\n", kNotStored, " 5\n", Condition::failed},
    {"0xg\n", kNotStored, "g\n", Condition::failed},
    {"0x", kNotStored, "", Condition::failed_at_end},
    {"-", kNotStored, "", Condition::failed_at_end},
    {"", kNotStored, "", Condition::failed_at_end},
};

TEST_F(ReadingTest, WholeNumberTable) {
    for (const WholeCase& c : kWholeCases) {
        for (const std::size_t chunk : {std::size_t{4096}, std::size_t{1}, kThenMore}) {
            MemorySource source = table_source(c.typed, chunk);
            InputStream in(source, 16);
            std::int32_t n = kNotStored;
            read_whole(in, n);
            EXPECT_EQ(n, c.value) << "typed: " << c.typed;
            EXPECT_EQ(in.condition(), c.condition) << "typed: " << c.typed;
            EXPECT_EQ(drain(in), c.unread) << "typed: " << c.typed;
        }
    }
}

TEST_F(ReadingTest, AcrossReads) {
    {  // Two numbers on one line: the second read needs no second request.
        MemorySource source({"2 10\n", "never asked for\n"});
        InputStream in(source, 64);
        double x = 0;
        std::int32_t n = 0;
        in >> x >> n;
        EXPECT_EQ(x, 2);
        EXPECT_EQ(n, 10);
        EXPECT_EQ(source.requests(), 1);
    }
    {  // A comma stops the whole-number read at once; every later read fails without consuming.
        MemorySource source({"2,5\n"});
        InputStream in(source, 64);
        double x = 0;
        std::int32_t n = 99;
        in >> x >> n;
        EXPECT_EQ(x, 2);
        EXPECT_EQ(n, 99);
        EXPECT_EQ(in.condition(), Condition::failed);
        in >> x;
        EXPECT_EQ(x, 2);
        EXPECT_EQ(drain(in), ",5\n");
    }
    {  // Byte 26 ends the input for good: the next read meets the end without asking again.
        MemorySource source({"5\x1A\n7\n", "8\n"});
        InputStream in(source, 64);
        double x = 0;
        std::int32_t n = 99;
        in >> x;
        EXPECT_EQ(x, 5);
        EXPECT_TRUE(in.good());
        in >> n;
        EXPECT_EQ(n, 99);
        EXPECT_EQ(in.condition(), Condition::failed_at_end);
        EXPECT_EQ(source.requests(), 1);
    }
    {  // An empty reply ends one request only: a number ending there leaves the stream good,
       // and the next read asks again.
        MemorySource source({"3", "", " 4\n"});
        InputStream in(source, 64);
        double x = 0;
        std::int32_t n = 0;
        in >> x;
        EXPECT_EQ(x, 3);
        EXPECT_TRUE(in.good());
        in >> n;
        EXPECT_EQ(n, 4);
    }
    {  // Carriage returns never reach the reads, even inside a number.
        MemorySource source({"1\r2\r\n", "\r", "\r\n-3\r\n"});
        InputStream in(source, 64);
        double x = 0;
        std::int32_t n = 0;
        in >> x >> n;
        EXPECT_EQ(x, 12);
        EXPECT_EQ(n, -3);
    }
}

// The one pass over the buffer and the character-at-a-time read follow one
// grammar: on every text of up to five characters from those that take part
// in it (and a few that end it) they must consume the same, store the same
// and leave the stream alike. Whole, the text is in the buffer with a byte
// after it, where the one pass applies; a byte per request, it never does.
TEST_F(ReadingTest, TheOnePassAndTheCharacterReadAgreeOnEveryShortText) {
    const std::string alphabet = "019.eE+-x";
    struct Outcome {
        std::uint64_t bits;
        Condition condition;
        std::string unread;
        bool operator==(const Outcome&) const = default;
    };
    const auto read = [](const std::string& text, std::size_t chunk) {
        MemorySource source(text, chunk);
        InputStream in(source, 64);
        double x = std::bit_cast<double>(kUnchanged);
        read_real(in, x);
        return Outcome{bits_of(x), in.condition(), drain(in)};
    };
    int texts = 0;
    int stored = 0;
    std::string text;
    const auto sweep = [&](const auto& self, std::size_t length) -> void {
        if (!text.empty()) {
            const std::string typed = text + " \n";
            const Outcome whole = read(typed, 4096);
            EXPECT_EQ(whole, read(typed, 1)) << "typed: " << text;
            ++texts;
            stored += whole.bits != kUnchanged ? 1 : 0;
        }
        if (length == 5) return;
        for (const char c : alphabet) {
            text.push_back(c);
            self(self, length + 1);
            text.pop_back();
        }
    };
    sweep(sweep, 0);
    EXPECT_EQ(texts, 9 + 81 + 729 + 6561 + 59049);
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, texts);
}

// While the digits fit the integer, the fast accumulation must give the bits
// of the 80-bit steps: the same text folded digit by digit in 80-bit
// arithmetic from the first digit, under each precision, around the point
// where each precision stops holding the integer exactly. Each text is read
// in pieces of 7 bytes (the character-at-a-time read) and whole (the read
// in one pass over the buffer, which decides exactness once per text); with
// a point, the two reads must agree.
TEST_F(ReadingTest, TheIntegerFoldGivesTheBitsOfThe80BitSteps) {
    const auto by_80_bit_steps = [](const std::string& digits) {
        Extended value{};
        for (const char digit : digits)
            value = add(multiply(value, kTen), extended_from_uint(static_cast<std::uint64_t>(digit - '0')));
        return narrow_to_double(value);
    };
    const auto read = [](const std::string& text, bool whole) {
        MemorySource source(text + " \n", whole ? 4096 : 7);
        InputStream in(source, whole ? 4096 : 32);
        double x = 0;
        read_real(in, x);
        return x;
    };
    const std::string integers[] = {
        "1677721",
        "16777215",
        "16777216",
        "16777217",
        "167772159",
        "1677721599",
        "900719925474098",
        "9007199254740991",
        "9007199254740993",
        "90071992547409919",
        "900719925474099199",
        "1844674407370955161",
        "18446744073709551615",
        "18446744073709551616",
        "184467440737095516159",
        "1844674407370955161599",
        "123456789012345678901234567890",
        "000000000000000000000000000009007199254740993",
        std::string(300, '9'),
    };
    const std::string with_points[] = {
        "1677721.5",
        "167772.15",
        "1.6777215",
        "900719925474099.1",
        "90071992547409.91",
        "9.007199254740993",
        "999999999999999.9",
        "1844674407370955161.5",
        "184467440737095516.15",
        "18446744073709551.615",
        "0.00000000000000000000000001",
        "0000000000000000000000.16777217",
    };
    for (const std::uint16_t precision : {x87::kPrecision24, x87::kPrecision53, x87::kPrecision64}) {
        x87::set_control_word(static_cast<std::uint16_t>(testing::kAllMasked | precision));
        for (const std::string& text : integers) {
            for (const bool whole : {false, true}) {
                EXPECT_EQ(bits_of(read(text, whole)), bits_of(by_80_bit_steps(text)))
                    << text.substr(0, 40) << " cw " << precision << (whole ? " whole" : " in pieces");
            }
        }
        for (const std::string& text : with_points) {
            EXPECT_EQ(bits_of(read(text, true)), bits_of(read(text, false))) << text << " cw " << precision;
        }
    }
}

// The edges of the range under other roundings, where the shortcuts must
// give what the 80-bit steps give: a magnitude beyond binary64 is the
// largest binary64 in every direction (its constant must be exact, not one
// that rounds to it at nearest), and the smallest scale still computed
// rounds up to the least subnormal.
TEST_F(ReadingTest, TheRangesEdgesUnderEveryRounding) {
    const struct {
        std::uint16_t rounding;
        const char* typed;
        std::uint64_t bits;
    } cases[] = {
        {x87::kRoundNearest, "1e400 ", 0x7FEFFFFFFFFFFFFFu},
        {x87::kRoundDown, "1e400 ", 0x7FEFFFFFFFFFFFFFu},
        {x87::kRoundTowardZero, "1e400 ", 0x7FEFFFFFFFFFFFFFu},
        {x87::kRoundTowardZero, "-1e400 ", 0xFFEFFFFFFFFFFFFFu},
        {x87::kRoundUp, "-1e400 ", 0xFFEFFFFFFFFFFFFFu},
        {x87::kRoundUp, "1e400 ", 0x7FEFFFFFFFFFFFFFu},
        {x87::kRoundDown, "-1e400 ", 0xFFEFFFFFFFFFFFFFu},
        {x87::kRoundDown, "1.7976931348623159e308 ", 0x7FEFFFFFFFFFFFFFu},
        {x87::kRoundNearest, "1e-7397 ", 0},
        {x87::kRoundUp, "1e-7397 ", 1},
        {x87::kRoundUp, "-1e-7397 ", 0x8000000000000000u},  // up from the negative 80-bit value
        {x87::kRoundDown, "1e-7397 ", 0},
        {x87::kRoundUp, "5e1 ", 0x4049000000000000u},  // the smallest scale that is not 0: 50
    };
    for (const auto& c : cases) {
        x87::set_control_word(static_cast<std::uint16_t>(testing::kAllMasked | x87::kPrecision64 | c.rounding));
        MemorySource source({c.typed});
        InputStream in(source, 64);
        double x = 0;
        read_real(in, x);
        EXPECT_EQ(bits_of(x), c.bits) << c.typed << " rounding " << c.rounding;
    }
}

TEST_F(ReadingTest, MantissaBeyondTheExtendedRange) {
    // Digits past the 80-bit range are dropped, integer digits still counting
    // for the magnitude: the value saturates at H instead of failing.
    // Appended to the prefix rather than concatenated after a literal, a form
    // that GCC 12 at -O3 reports as overlapping (-Wrestrict, a false report).
    auto run_after = [](std::string prefix, char digit) { return prefix.append(6000, digit); };
    const struct {
        std::string typed;
        std::uint64_t bits;
    } cases[] = {
        {std::string(6000, '7'), 0x7FEFFFFFFFFFFFFFu},
        {std::string(9864, '7'), 0x7FEFFFFFFFFFFFFFu},  // as many dropped as taken (4932)
        {run_after("-", '7'), 0xFFEFFFFFFFFFFFFFu},
        {run_after("0.", '0'), bits_of(0)},
        {run_after("1.", '3'), bits_of(1.3333333333333333)},
        {std::string(5000, '9') + "." + std::string(5000, '9') + "e-100000", bits_of(0)},
    };
    for (const auto& c : cases) {
        MemorySource source(c.typed + "\n", 4096);
        InputStream in(source, 4096);
        double x = 0;
        read_real(in, x);
        EXPECT_EQ(bits_of(x), c.bits) << c.typed.substr(0, 20) << " gives " << x;
        EXPECT_TRUE(in.good());
        EXPECT_EQ(drain(in), "\n");
    }
}

TEST_F(ReadingTest, DroppedIntegerDigitsCountLikeTheExponent) {
    // Both texts keep the same leading digits and end with the same scale.
    auto read = [](const std::string& text) {
        MemorySource source(text, 4096);
        InputStream in(source, 4096);
        double x = 0;
        read_real(in, x);
        return bits_of(x);
    };
    const std::uint64_t six_thousand = read(std::string(6000, '1') + "e-5950");
    EXPECT_EQ(six_thousand, read(std::string(7000, '1') + "e-6950"));
    EXPECT_EQ(six_thousand, read(std::string(6000, '1') + ".111e-5950"));  // dropped fraction digits count for nothing
    EXPECT_GT(std::bit_cast<double>(six_thousand), 1.11e49);
    EXPECT_LT(std::bit_cast<double>(six_thousand), 1.12e49);
}

}  // namespace
}  // namespace potencia
