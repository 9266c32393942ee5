// A read of more than 2^31 characters: too slow for the quick suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "floating_point.h"
#include "memory_streams.h"
#include "reading.h"
#include "start_up_settings.h"

namespace potencia {
namespace {

using testing::bits_of;
using testing::drain;

using ReadingTest = testing::StartUpSettingsTest;

// A text of more than 2^31 characters, made as it is read: `head`, then
// `count` copies of `fill`, then `tail`.
class LongTextSource final : public ByteSource {
public:
    LongTextSource(std::string head, char fill, std::uint64_t count, std::string tail)
        : head_(std::move(head)), fill_(fill), count_(count), tail_(std::move(tail)) {}
    platform::ReadResult read(char* buffer, std::size_t capacity) override {
        std::size_t n = 0;
        while (n < capacity && (!head_.empty() || count_ > 0 || !tail_.empty())) {
            if (!head_.empty()) {
                buffer[n++] = head_.front();
                head_.erase(0, 1);
            } else if (count_ > 0) {
                const std::size_t run = static_cast<std::size_t>(std::min<std::uint64_t>(count_, capacity - n));
                std::memset(buffer + n, fill_, run);
                n += run;
                count_ -= run;
            } else {
                buffer[n++] = tail_.front();
                tail_.erase(0, 1);
            }
        }
        return {n, 0};
    }

private:
    std::string head_;
    char fill_;
    std::uint64_t count_;
    std::string tail_;
};

// A scale past what 32 bits hold, raised by dropped integer digits or
// lowered by fraction digits: it is held at its limit, so the value stays the
// largest binary64 or 0 instead of wrapping to the other.
TEST_F(ReadingTest, AScaleBeyondThirtyTwoBitsIsHeldAtItsLimit) {
    const struct {
        const char* head;
        const char* tail;
        std::uint64_t bits;
    } cases[] = {
        {"1", " ", 0x7FEFFFFFFFFFFFFFu},
        {"0.", "1 ", 0},
    };
    for (const auto& c : cases) {
        LongTextSource source(c.head, '0', (std::uint64_t{1} << 31) + (std::uint64_t{1} << 20), c.tail);
        InputStream in(source, 64 * 1024);
        double x = 1;
        read_real(in, x);
        EXPECT_EQ(bits_of(x), c.bits) << c.head;
        EXPECT_EQ(drain(in), " ");
    }
}

// More than 2^32 zeros after the point: counted in 32 bits, as size_t is on
// 32-bit Windows, the run would wrap to one digit and read as 0.1. The run
// takes half a minute, so it runs where the count would wrap, on the target
// that matters most and at native speed; elsewhere the 2^31 cases above stand.
#if defined(_WIN32)
TEST_F(ReadingTest, MoreThanTwoToTheThirtyTwoZerosAfterThePointAreCounted) {
    LongTextSource source("0.", '0', (std::uint64_t{1} << 32) + 1, "1 ");
    InputStream in(source, 64 * 1024);
    double x = 1;
    read_real(in, x);
    EXPECT_EQ(bits_of(x), 0u);
    EXPECT_EQ(drain(in), " ");
}
#endif

}  // namespace
}  // namespace potencia
