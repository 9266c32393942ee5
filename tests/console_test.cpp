#include "console.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "byte_scan.h"
#include "memory_streams.h"
#include "reading.h"

namespace potencia {
namespace {

using testing::MemorySink;
using testing::MemorySource;

TEST(ConsoleTest, OutputIsWrittenOutBeforeEveryReadOfAGoodStream) {
    MemorySink sink;
    OutputStream out(sink, 256);
    MemorySource source({"1\n", "x\n"});
    InputStream in(source, 64);
    in.tie(&out);
    double x = 0;
    out << "first";
    EXPECT_EQ(sink.text, "");  // held until the read
    in >> x;
    EXPECT_EQ(sink.text, "first");
    out << " second";
    in >> x;  // fails at "x"
    EXPECT_EQ(sink.text, "first second");
    out << " third";
    in >> x;  // fails at once: nothing is written out
    EXPECT_EQ(sink.text, "first second");
    out.flush();
    EXPECT_EQ(sink.text, "first second third");
}

TEST(ConsoleTest, WriteThroughPassesEveryWriteOnAtOnce) {
    MemorySink sink;
    OutputStream out(sink, 256);
    out.set_write_through(true);
    out << "a"
        << "b";
    EXPECT_EQ(sink.text, "ab");
    EXPECT_EQ(sink.writes, 2);
    out.flush();  // nothing pending: nothing passed on, not even an empty write
    EXPECT_EQ(sink.writes, 2);
}

TEST(ConsoleTest, AFullBufferIsPassedOnAndNothingIsLost) {
    MemorySink sink;
    OutputStream out(sink, 4);
    out << "0123456789";
    out.flush();
    EXPECT_EQ(sink.text, "0123456789");
}

// Writes that fill the buffer part way and then straddle its end: each
// pass to the sink is at most the buffer, and every byte arrives in order.
TEST(ConsoleTest, WritesThatStraddleTheBufferEndArriveWhole) {
    const std::string text = "0123456789abcdefghij";
    for (std::size_t first = 1; first < 8; ++first) {
        for (std::size_t second = 1; second < 12; ++second) {
            MemorySink sink;
            OutputStream out(sink, 4);
            out.write(text.data(), first);
            out.write(text.data() + first, second);
            out.write(text.data() + first + second, 1);
            out.flush();
            EXPECT_EQ(sink.text, text.substr(0, first + second + 1)) << first << " then " << second;
            EXPECT_LE(sink.largest_write, 4u) << first << " then " << second;
        }
    }
}

// A refusal in the middle of a long write: the write returns at once,
// without passing anything more on (a stream that kept going would loop on
// its full buffer).
TEST(ConsoleTest, ARefusalInTheMiddleOfALongWriteEndsIt) {
    MemorySink sink;
    sink.accept_limit = 5;
    OutputStream out(sink, 4);
    out << "0123456789abcdefghij";
    EXPECT_TRUE(out.failed());
    EXPECT_EQ(out.error(), 28);
    out.flush();
    EXPECT_EQ(sink.text, "01234");
    EXPECT_EQ(sink.writes, 2);
}

// A stream that failed, at a character or at the end of input: later reads
// fail at once, store nothing, consume nothing and ask the source nothing.
TEST(ConsoleTest, AReadOnAFailedStreamFailsAtOnce) {
    for (const std::string& typed : {std::string("x 5 7\n"), std::string("")}) {
        MemorySource source({typed, "5 7\n"});
        InputStream in(source, 64);
        double x = 0;
        in >> x;
        ASSERT_FALSE(in.good()) << typed;
        const InputStream::Condition condition = in.condition();
        const int requests = source.requests();
        std::int32_t n = 3;
        in >> x >> n;
        EXPECT_EQ(x, 0) << typed;
        EXPECT_EQ(n, 3) << typed;
        EXPECT_EQ(in.condition(), condition) << typed;
        EXPECT_FALSE(in.begin_read()) << typed;
        EXPECT_EQ(source.requests(), requests) << typed;
    }
}

TEST(ConsoleTest, ARefusedWriteFailsTheStreamAndDropsTheRest) {
    MemorySink sink;
    sink.accept_limit = 3;
    OutputStream out(sink, 256);
    out.set_write_through(true);
    out << "abcdef";
    EXPECT_TRUE(out.failed());
    out << "ghi";
    out.flush();
    EXPECT_EQ(sink.text, "abc");
    EXPECT_EQ(sink.writes, 1);
}

TEST(ConsoleTest, TextModeInput) {
    // Carriage returns vanish, byte 26 ends everything, an empty reply ends one request.
    MemorySource source({"a\r\nb", "", "\r",
                         "c\x1A"
                         "d",
                         "never"});
    InputStream in(source, 64);
    EXPECT_TRUE(in.buffered().empty());  // nothing is buffered before the first request
    std::string seen;
    for (int c = in.peek(); c != InputStream::kEnd; c = in.peek()) {
        seen.push_back(static_cast<char>(c));
        in.advance();
    }
    EXPECT_EQ(seen, "a\nb");
    // The empty reply is the end for the rest of this read, however often it
    // looks; the next read asks again.
    const int requests_at_end = source.requests();
    EXPECT_EQ(in.peek(), InputStream::kEnd);
    EXPECT_EQ(in.skip_digits(), 0u);
    EXPECT_EQ(source.requests(), requests_at_end);
    ASSERT_TRUE(in.begin_read());
    for (int c = in.peek(); c != InputStream::kEnd; c = in.peek()) {
        seen.push_back(static_cast<char>(c));
        in.advance();
    }
    EXPECT_EQ(seen, "a\nbc");
    const int requests = source.requests();
    EXPECT_EQ(in.peek(), InputStream::kEnd);
    EXPECT_EQ(source.requests(), requests);  // after byte 26 the source is never asked again
}

// What is left once the stream reaches its end.
std::string rest_of(InputStream& in) {
    std::string rest;
    for (int c = in.peek(); c != InputStream::kEnd; c = in.peek()) {
        rest.push_back(static_cast<char>(c));
        in.advance();
    }
    return rest;
}

// The digit scan takes eight bytes at a time where it can: near the bytes
// just above '9', at the end of a short refill (the buffer still holds older
// digits past it) and where a run stops inside the buffer.
TEST(ConsoleTest, SkipDigitsCountsEveryDigitAndNothingElse) {
    struct Case {
        std::vector<std::string> replies;
        std::size_t digits;
        std::string rest;
    };
    const Case cases[] = {
        {{":1234567 "}, 0, ":1234567 "},
        {{"1234567;8 "}, 7, ";8 "},
        {{"12345678?"}, 8, "?"},
        {{"1234567x9 "}, 7, "x9 "},
        {{"1:2"}, 1, ":2"},
        {{"/9"}, 0, "/9"},
        {{"12345678", "9", "0 x"}, 10, " x"},
        {{"1111111111111111", "22", " "}, 18, " "},
        {{"1111111111111111", "2222222", " "}, 23, " "},
        {{"123 456", "789"}, 3, " 456789"},
        {{"1234567890123456789"}, 19, ""},
        {{"123\x1A"
          "456"},
         3,
         ""},
    };
    for (const Case& c : cases) {
        MemorySource source(c.replies);
        InputStream in(source, 16);
        EXPECT_EQ(in.skip_digits(), c.digits) << c.replies[0];
        EXPECT_EQ(rest_of(in), c.rest) << c.replies[0];
    }
}

// White space that fills the buffer to its last byte, then more input.
TEST(ConsoleTest, WhiteSpaceToTheEndOfTheBufferIsSkipped) {
    MemorySource source({std::string(16, ' '), std::string(15, '\n') + "\t", "5"});
    InputStream in(source, 16);
    ASSERT_TRUE(in.begin_read());
    EXPECT_EQ(rest_of(in), "5");
}

// A run of 40 digits with every other byte at every place in it: the scan
// goes 32 bytes at a time and then one by one, and stops exactly there. Old
// digits beyond the end of a short refill must not count either.
TEST(ConsoleTest, ADigitRunStopsAtTheFirstOtherByte) {
    const std::string digits = "0123456789012345678901234567890123456789";
    for (int c = 0; c < 256; ++c) {
        if (c == 26 || c == '\r' || (c >= '0' && c <= '9')) continue;  // text mode takes these first
        for (std::size_t place = 0; place < digits.size(); ++place) {
            std::string text = digits;
            text[place] = static_cast<char>(c);
            MemorySource source({text});
            InputStream in(source, 64);
            EXPECT_EQ(in.skip_digits(), place) << c << " at " << place;
        }
    }
    MemorySource source({digits + digits, "12 "});
    InputStream in(source, 80);
    EXPECT_EQ(in.skip_digits(), 82u);
    EXPECT_EQ(rest_of(in), " ");
    // A refill shorter than the one before, every length of it: the buffer
    // holds old digits past its end, which a block must not reach (31 bytes
    // left is one short of a block).
    for (std::size_t left = 1; left < 64; ++left) {
        MemorySource pieces({std::string(64, '7'), std::string(left, '3'), " x"});
        InputStream stream(pieces, 64);
        EXPECT_EQ(stream.skip_digits(), 64 + left) << left << " left";
        EXPECT_EQ(rest_of(stream), " x") << left << " left";
    }
}

// Each 32-byte scan the input stream can use, held to one table: every byte
// at every place of a block that is otherwise all of the class. The
// portable scan runs here on every host, not only where it is the one in
// use (hosts without SSE2, the cross builds).
TEST(ConsoleTest, EachBlockScanTakesExactlyItsClass) {
    struct Scan {
        const char* name;
        bool (*all_white_space)(const char*);
        bool (*all_digits)(const char*);
    };
    const std::vector<Scan> scans = {
        {"portable", byte_scan::portable::all_white_space, byte_scan::portable::all_digits},
#if defined(POTENCIA_SSE2)
        {"sse2", byte_scan::sse2::all_white_space, byte_scan::sse2::all_digits},
#endif
        {"in use", byte_scan::all_white_space, byte_scan::all_digits},
    };
    std::string blanks, digits;
    while (blanks.size() < 32) blanks += " \t\n\v\f\r";
    while (digits.size() < 32) digits += "0123456789";
    blanks.resize(32);
    digits.resize(32);
    int checked = 0;
    for (const Scan& scan : scans) {
        ASSERT_TRUE(scan.all_white_space(blanks.data())) << scan.name;
        ASSERT_TRUE(scan.all_digits(digits.data())) << scan.name;
        for (int c = 0; c < 256; ++c) {
            for (std::size_t place = 0; place < 32; ++place) {
                std::string white = blanks, digit = digits;
                white[place] = static_cast<char>(c);
                digit[place] = static_cast<char>(c);
                ASSERT_EQ(scan.all_white_space(white.data()), is_white_space(c))
                    << scan.name << ": " << c << " at " << place;
                ASSERT_EQ(scan.all_digits(digit.data()), c >= '0' && c <= '9')
                    << scan.name << ": " << c << " at " << place;
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, static_cast<int>(scans.size()) * 256 * 32);
}

// A byte 26 ends the input for good, whichever request brings it: alone in
// its own, after a pause (a terminal's Ctrl-Z line), it still ends every
// later read too, and the source is never asked again.
TEST(ConsoleTest, AByte26EndsTheInputForGoodInWhicheverRequestItComes) {
    const std::vector<std::vector<std::string>> cases = {
        {"2", "\x1A", "3 "},
        {"2\x1A", "3 "},
        {"2",
         "\x1A"
         "3 "},
        {"2", "\r\x1A", "3 "},
    };
    for (const auto& replies : cases) {
        MemorySource source(replies);
        InputStream in(source, 64);
        std::int32_t n = 0;
        in >> n;
        EXPECT_EQ(n, 2) << replies[1];
        const int requests = source.requests();
        EXPECT_FALSE(in.begin_read()) << replies[1];
        EXPECT_EQ(in.condition(), InputStream::Condition::failed_at_end) << replies[1];
        EXPECT_EQ(source.requests(), requests) << replies[1];
    }
    // Inside a number a request that keeps no byte is no character: a byte
    // 26 alone is the end there, carriage returns alone are asked past.
    MemorySource ended({"-", "\x1A"});
    InputStream in(ended, 64);
    std::int32_t n = 0;
    in >> n;
    EXPECT_EQ(in.condition(), InputStream::Condition::failed_at_end);
    EXPECT_EQ(in.failure_character(), InputStream::kEnd);
    MemorySource returns({"-", "\r\r", "5 "});
    InputStream after_returns(returns, 64);
    after_returns >> n;
    EXPECT_TRUE(after_returns.good());
    EXPECT_EQ(n, -5);
}

// What a read skips before its number: the bytes 9 to 13 and 32, and no
// other (a carriage return never reaches the reads, so 13 is skipped by text
// mode first). Every other byte is where the read starts, and fails unless
// it begins a number. Each byte is tried at every place of 80 to 111 bytes
// of white space, where the scan takes 16 bytes one by one, blocks of 32 at
// once and the rest one by one again; the lengths put the blocks' end at
// every distance from the buffer's end, which is the allocation's end too,
// so that a block read past it shows under the sanitizers.
TEST(ConsoleTest, AReadSkipsExactlyTheWhiteSpaceBytes) {
    for (std::size_t length = 80; length < 112; ++length) {
        std::string blanks;
        while (blanks.size() < length) blanks += " \t\n\v\f";
        blanks.resize(length);
        for (int c = 0; c < 256; ++c) {
            if (c == 26 || (c >= '0' && c <= '9') || c == '+' || c == '-')
                continue;  // an end of input, or a number's start
            for (std::size_t place = 0; place < blanks.size(); ++place) {
                std::string text = blanks;
                text[place] = static_cast<char>(c);
                MemorySource source({text + "7"});
                InputStream in(source, text.size() + 1);
                std::int32_t n = 0;
                in >> n;
                const bool skipped = c == ' ' || (c >= 9 && c <= 13);
                ASSERT_EQ(in.good(), skipped) << c << " at " << place << " of " << length;
                ASSERT_EQ(n, skipped ? 7 : 0) << c << " at " << place << " of " << length;
            }
        }
    }
}

}  // namespace
}  // namespace potencia
