#include "console.h"

#include <gtest/gtest.h>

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
}

TEST(ConsoleTest, AFullBufferIsPassedOnAndNothingIsLost) {
    MemorySink sink;
    OutputStream out(sink, 4);
    out << "0123456789";
    out.flush();
    EXPECT_EQ(sink.text, "0123456789");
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
    std::string seen;
    for (int c = in.peek(); c != InputStream::kEnd; c = in.peek()) {
        seen.push_back(static_cast<char>(c));
        in.advance();
    }
    EXPECT_EQ(seen, "a\nb");
    for (int c = in.peek(); c != InputStream::kEnd; c = in.peek()) {
        seen.push_back(static_cast<char>(c));
        in.advance();
    }
    EXPECT_EQ(seen, "a\nbc");
    const int requests = source.requests();
    EXPECT_EQ(in.peek(), InputStream::kEnd);
    EXPECT_EQ(source.requests(), requests);  // after byte 26 the source is never asked again
}

TEST(ConsoleTest, WhiteSpaceClass) {
    for (int c = -1; c < 256; ++c) {
        const bool expected = c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
        EXPECT_EQ(is_white_space(c), expected) << c;
    }
}

}  // namespace
}  // namespace potencia
