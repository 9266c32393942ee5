#include "console.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "byte_scan.h"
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
                while (end_ - at >= 32 && byte_scan::all_white_space(buffer + at)) at += 32;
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
        while (end_ - at >= 32 && byte_scan::all_digits(buffer + at)) at += 32;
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
