// The standard streams: the input layer in text mode with its three
// conditions, and the output stream with its coupling to the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace potencia {

// Where the input stream's bytes come from; 0 bytes is the end of input for
// that request only.
class ByteSource {
public:
    virtual std::size_t read(char* buffer, std::size_t capacity) = 0;

protected:
    ~ByteSource() = default;
};

// Where the output stream's bytes go; false when not all were taken.
class ByteSink {
public:
    virtual bool write(const char* data, std::size_t size) = 0;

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

private:
    ByteSink& sink_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t used_ = 0;
    bool write_through_ = false;
    bool failed_ = false;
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
    // stream failed at end of input, when the input ends first.
    bool begin_read();

    // The next character, or kEnd at the end of input; not consumed.
    static constexpr int kEnd = -1;
    int peek() { return position_ < end_ ? static_cast<unsigned char>(buffer_[position_]) : refill(); }
    void advance() { ++position_; }

    // Ends a read that failed at character c (kEnd: at the end of input).
    // Takes c from the read, since asking for it again could wait for input.
    void fail_at(int c) { condition_ = c == kEnd ? Condition::failed_at_end : Condition::failed; }

    // Consumes a run of decimal digits, however long; returns its length.
    std::size_t skip_digits();

private:
    int refill();

    ByteSource& source_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t position_ = 0;
    std::size_t end_ = 0;
    bool ended_for_good_ = false;  // a byte 26 was seen
    Condition condition_ = Condition::good;
    OutputStream* tied_ = nullptr;
};

inline bool is_white_space(int c) { return c == ' ' || (c >= 9 && c <= 13); }

// The process's standard streams, set up once at start-up.
void set_up_standard_streams();
// Writes out what standard output holds; false when it refused any write.
bool release_standard_streams();
// One line on standard error, in the program's own voice.
void report_error(const char* message);
InputStream& standard_input();
OutputStream& standard_output();

}  // namespace potencia
