// The standard streams: the input layer in text mode with its three
// conditions, and the output stream with its coupling to the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform.h"

namespace potencia {

// Where the input stream's bytes come from: some bytes, or none, with an
// error code or 0 for the end of input, for that request only.
class ByteSource {
public:
    virtual platform::ReadResult read(char* buffer, std::size_t capacity) = 0;

protected:
    ~ByteSource() = default;
};

// Where the output stream's bytes go; returns 0 when all were taken, else
// the error code of the refusal.
class ByteSink {
public:
    virtual int write(const char* data, std::size_t size) = 0;

protected:
    ~ByteSink() = default;
};

class OutputStream {
public:
    OutputStream(ByteSink& sink, std::size_t capacity);

    // Every write is passed on at once (for a console).
    void set_write_through(bool on) { write_through_ = on; }

    void write(const char* data, std::size_t size);
    void flush();

    // True once the sink refused a write; everything after it is dropped.
    [[nodiscard]] bool failed() const { return failed_; }
    // The error code of that refusal.
    [[nodiscard]] int error() const { return error_; }

private:
    ByteSink& sink_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t used_ = 0;
    bool write_through_ = false;
    bool failed_ = false;
    int error_ = 0;
};

OutputStream& operator<<(OutputStream& out, const char* text);

// Text mode: carriage returns are removed, a byte 26 ends the input for good.
class InputStream {
public:
    enum class Condition : std::uint8_t { good, failed, failed_at_end };

    InputStream(ByteSource& source, std::size_t capacity);

    // Output to be written out before every read of a good stream.
    void tie(OutputStream* output) { tied_ = output; }

    [[nodiscard]] Condition condition() const { return condition_; }
    [[nodiscard]] bool good() const { return condition_ == Condition::good; }
    explicit operator bool() const { return good(); }

    // The opening of every read: fails at once on a stream that is not good;
    // else writes out the tied output and skips white space. False, with the
    // stream failed at end of input, when the input ends first. An end of
    // input that the previous read met is behind it: this read asks again.
    bool begin_read();

    // The next character, or kEnd at the end of input; not consumed.
    static constexpr int kEnd = -1;
    int peek() { return position_ < end_ ? static_cast<unsigned char>(buffer_[position_]) : refill(); }
    void advance() { ++position_; }

    // Ends a read that failed at character c (kEnd: at the end of input)
    // after the number had begun. Takes c from the read, since asking for it
    // again could wait for input.
    void fail_at(int c) {
        condition_ = c == kEnd ? Condition::failed_at_end : Condition::failed;
        failure_character_ = c;
        ended_inside_number_ = c == kEnd;
    }
    // The character a failed read stopped at (kEnd: at the end of input).
    [[nodiscard]] int failure_character() const { return failure_character_; }
    // Whether the input ended after part of a number rather than before one.
    [[nodiscard]] bool ended_inside_number() const { return ended_inside_number_; }
    // The error code of the last request to the source that gave no bytes;
    // 0 when the input simply ended there.
    [[nodiscard]] int read_error() const { return read_error_; }

    // The bytes buffered from the current character on, for a read that
    // scans them in place; consume(count) moves past the first `count`.
    // Empty at the end of the buffer: peek() then refills it.
    [[nodiscard]] std::string_view buffered() const { return {buffer_.get() + position_, end_ - position_}; }
    void consume(std::size_t count) { position_ += count; }

    // Consumes a run of decimal digits, however long; returns its length, in 64 bits wherever size_t has 32.
    std::uint64_t skip_digits();

private:
    int refill();

    ByteSource& source_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t position_ = 0;
    std::size_t end_ = 0;
    bool ended_for_good_ = false;  // a byte 26 was seen
    // A request met the end of input at the current position. It holds until
    // the next read begins, however often this read looks there: asking the
    // source again would wait on a terminal for the next line, which belongs
    // to the next read.
    bool end_met_ = false;
    Condition condition_ = Condition::good;
    int failure_character_ = kEnd;
    bool ended_inside_number_ = false;
    int read_error_ = 0;
    OutputStream* tied_ = nullptr;
};

// The character classes that the console's scans and the reads share; kEnd
// and the bytes 128 to 255 belong to neither.
constexpr bool is_white_space(int c) { return c == ' ' || (c >= 9 && c <= 13); }
constexpr bool is_decimal_digit(int c) { return c >= '0' && c <= '9'; }

// The process's standard streams, set up once at start-up.
void set_up_standard_streams();
// Writes out what standard output holds; false when it refused any write.
bool release_standard_streams();
// Whether a line written to standard error now would be glued to text on a
// terminal: standard error is a terminal, and what the program wrote or the
// terminal echoed last did not end the line.
bool error_line_needs_fresh_line();
InputStream& standard_input();
OutputStream& standard_output();

}  // namespace potencia
