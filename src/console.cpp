#include "console.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "host_features.h"

#if defined(POTENCIA_SSE2)
#include <emmintrin.h>
#endif

#include "platform.h"

namespace potencia {

// The buffers are allocated, once at start-up, rather than static: that
// allocation is where the program can run out of memory, which start-up
// reports as the abnormal end (tests make it fail to check that path).
OutputStream::OutputStream(ByteSink& sink, std::size_t capacity)
    : sink_(sink), buffer_(new char[capacity]), capacity_(capacity) {}

void OutputStream::write(const char* data, std::size_t size) {
    if (failed_) return;
    while (size > 0) {
        if (used_ == capacity_) {
            flush();
            if (failed_) return;
        }
        const std::size_t chunk = size < capacity_ - used_ ? size : capacity_ - used_;
        std::memcpy(buffer_.get() + used_, data, chunk);
        used_ += chunk;
        data += chunk;
        size -= chunk;
    }
    if (write_through_) flush();
}

void OutputStream::flush() {
    if (failed_ || used_ == 0) return;
    if (const int error = sink_.write(buffer_.get(), used_); error != 0) {
        failed_ = true;
        error_ = error;
    }
    used_ = 0;
}

OutputStream& operator<<(OutputStream& out, const char* text) {
    out.write(text, std::strlen(text));
    return out;
}

namespace {

#if defined(POTENCIA_SSE2)
// Whether all 32 bytes at `bytes` are white space (is_white_space), sixteen
// at a time: a byte less 9 is at most 4, unsigned, exactly for 9 to 13.
bool all_white_space(const char* bytes) {
    const auto white = [](const char* at) {
        const __m128i value = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i from_nine = _mm_sub_epi8(value, _mm_set1_epi8(9));
        const __m128i in_range = _mm_cmpeq_epi8(_mm_min_epu8(from_nine, _mm_set1_epi8(4)), from_nine);
        return _mm_or_si128(in_range, _mm_cmpeq_epi8(value, _mm_set1_epi8(' ')));
    };
    return _mm_movemask_epi8(_mm_and_si128(white(bytes), white(bytes + 16))) == 0xFFFF;
}

// Whether all 32 bytes at `bytes` are decimal digits (is_decimal_digit): a
// byte less '0' is at most 9, unsigned.
bool all_digits(const char* bytes) {
    const auto digit = [](const char* at) {
        const __m128i from_zero =
            _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), _mm_set1_epi8('0'));
        return _mm_cmpeq_epi8(_mm_min_epu8(from_zero, _mm_set1_epi8(9)), from_zero);
    };
    return _mm_movemask_epi8(_mm_and_si128(digit(bytes), digit(bytes + 16))) == 0xFFFF;
}
#else
// The white space bytes (9 to 13 and 32) of an eight-byte word, as its
// bytes' top bits, on every byte at once: with the top bits cleared, adding
// 0x77 sets a byte's top bit exactly when it is 9 or more and adding 0x72
// when it is 14 or more (no byte below 0x80 carries into the next); a byte
// equal to 0x20 leaves no bit after the exclusive or. A byte with its top
// bit set is never white space. The same in either byte order.
std::uint64_t white_space_bytes(const char* bytes) {
    constexpr std::uint64_t kTop = 0x8080808080808080u, kLow = 0x7F7F7F7F7F7F7F7Fu;
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    const std::uint64_t low = word & kLow;
    const std::uint64_t from_9 = low + 0x7777777777777777u;
    const std::uint64_t from_14 = low + 0x7272727272727272u;
    const std::uint64_t blank = low ^ 0x2020202020202020u;
    const std::uint64_t not_blank = (blank + kLow) | blank;
    return ((from_9 & ~from_14) | ~not_blank) & ~word & kTop;
}

// Whether all 32 bytes at `bytes` are white space.
bool all_white_space(const char* bytes) {
    constexpr std::uint64_t kTop = 0x8080808080808080u;
    return (white_space_bytes(bytes) & white_space_bytes(bytes + 8) & white_space_bytes(bytes + 16) &
            white_space_bytes(bytes + 24)) == kTop;
}

// Whether all 32 bytes at `bytes` are decimal digits: each byte must be 0x30
// to 0x39, so its high nibble is 3 before and after adding 6.
bool all_digits(const char* bytes) {
    constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0u, kThrees = 0x3030303030303030u;
    constexpr std::uint64_t kSixes = 0x0606060606060606u;
    std::uint64_t words[4];
    std::memcpy(words, bytes, 32);
    std::uint64_t wrong = 0;
    for (const std::uint64_t word : words) wrong |= ((word & kHigh) ^ kThrees) | (((word + kSixes) & kHigh) ^ kThrees);
    return wrong == 0;
}
#endif

}  // namespace

InputStream::InputStream(ByteSource& source, std::size_t capacity)
    : source_(source), buffer_(new char[capacity]), capacity_(capacity) {}

bool InputStream::begin_read() {
    if (condition_ != Condition::good) return false;
    end_met_ = false;
    if (tied_ != nullptr) tied_->flush();
    for (;;) {
        // Scan the buffer directly. White space can come by the gigabyte:
        // past the first 16 bytes of a run it is taken 32 at a time. Most
        // reads follow a separator or two, which the bytes' own test takes.
        const char* const buffer = buffer_.get();
        std::size_t at = position_;
        for (std::size_t run = 1; at < end_ && is_white_space(static_cast<unsigned char>(buffer[at])); ++run) {
            ++at;
            if (run == 16) {
                while (end_ - at >= 32 && all_white_space(buffer + at)) at += 32;
            }
        }
        position_ = at;
        if (at < end_) return true;
        if (refill() == kEnd) {
            condition_ = Condition::failed_at_end;
            return false;
        }
    }
}

std::uint64_t InputStream::skip_digits() {
    std::uint64_t count = 0;
    for (;;) {
        const char* const buffer = buffer_.get();
        std::size_t at = position_;
        while (end_ - at >= 32 && all_digits(buffer + at)) at += 32;
        while (at < end_ && is_decimal_digit(static_cast<unsigned char>(buffer[at]))) ++at;
        count += at - position_;
        position_ = at;
        if (at < end_ || refill() == kEnd) return count;
    }
}

int InputStream::refill() {
    if (ended_for_good_ || end_met_) return kEnd;
    char* const buffer = buffer_.get();
    for (;;) {
        const auto [count, error] = source_.read(buffer, capacity_);
        if (count == 0) {
            read_error_ = error;
            end_met_ = true;
            return kEnd;
        }
        // Text mode, in place: stop for good at byte 26, drop carriage returns.
        std::size_t kept = count;
        if (const void* stop = std::memchr(buffer, '\x1A', count)) {
            ended_for_good_ = true;
            kept = static_cast<std::size_t>(static_cast<const char*>(stop) - buffer);
        }
        if (auto* first = static_cast<char*>(std::memchr(buffer, '\r', kept))) {
            char* out = first;
            for (const char* in = first; in < buffer + kept; ++in) {
                if (*in != '\r') *out++ = *in;
            }
            kept = static_cast<std::size_t>(out - buffer);
        }
        position_ = 0;
        end_ = kept;
        if (kept > 0) return static_cast<unsigned char>(buffer[0]);
        if (ended_for_good_) return kEnd;
        // Only carriage returns arrived: ask again rather than report an end.
    }
}

namespace {

// Where a terminal's cursor is, as far as the program can tell: at the start
// of a line until it writes to the terminal or the terminal echoes input.
struct TerminalLine {
    bool input_echoed = false;  // standard input is a terminal
    bool output_shown = false;  // standard output is a terminal
    bool error_shown = false;   // standard error is a terminal
    bool at_start = true;

    void passed(const char* data, std::size_t size) {
        if (size > 0) at_start = data[size - 1] == '\n';
    }
};

TerminalLine terminal_line;

struct StandardInputSource final : ByteSource {
    platform::ReadResult read(char* buffer, std::size_t capacity) override {
        const platform::ReadResult result = platform::read_input(buffer, capacity);
        if (terminal_line.input_echoed) terminal_line.passed(buffer, result.count);
        return result;
    }
};

struct StandardOutputSink final : ByteSink {
    int write(const char* data, std::size_t size) override {
        if (terminal_line.output_shown) terminal_line.passed(data, size);
        return platform::write_output(data, size);
    }
};

constexpr std::size_t kInputBufferSize = std::size_t{64} * 1024;
constexpr std::size_t kOutputBufferSize = std::size_t{4} * 1024;

StandardInputSource input_source;
StandardOutputSink output_sink;
std::optional<InputStream> input_stream;
std::optional<OutputStream> output_stream;

}  // namespace

void set_up_standard_streams() {
    terminal_line.input_echoed = platform::is_character_device(platform::Stream::input);
    terminal_line.output_shown = platform::is_character_device(platform::Stream::output);
    terminal_line.error_shown = platform::is_character_device(platform::Stream::error);
    output_stream.emplace(output_sink, kOutputBufferSize);
    output_stream->set_write_through(terminal_line.output_shown);
    input_stream.emplace(input_source, kInputBufferSize);
    input_stream->tie(&*output_stream);
}

bool release_standard_streams() {
    if (!output_stream) return true;
    output_stream->flush();
    return !output_stream->failed();
}

bool error_line_needs_fresh_line() { return terminal_line.error_shown && !terminal_line.at_start; }

InputStream& standard_input() { return *input_stream; }
OutputStream& standard_output() { return *output_stream; }

}  // namespace potencia
