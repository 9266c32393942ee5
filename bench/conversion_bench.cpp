// The reads and the rendering beside the standard library's conversions and
// fast_float, on the same short texts and values. The program's read takes
// its numbers from one long stream, as the dialogue's reads do; the others
// get each text as a string. Only texts and values on which both sides give
// the same bits take part (the program's read is the 80-bit one, not the
// correctly rounded one, and its rendering scales in 80-bit arithmetic).
#include <fast_float/fast_float.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "console.h"
#include "paired.h"
#include "reading.h"
#include "rendering.h"
#include "runtime.h"

namespace {

using potencia::bench::compare;

constexpr std::size_t kCount = 1024;

std::vector<double> sample_values() {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::vector<double> values;
    for (std::size_t i = 0; i < kCount; ++i) values.push_back(mantissa(random) * std::pow(10.0, exponent(random)));
    return values;
}

// Texts as a user types them: up to 20 characters.
std::vector<std::string> sample_real_texts() {
    std::vector<std::string> texts;
    char text[32];
    std::mt19937_64 random(8);
    for (const double v : sample_values()) {
        switch (random() % 3) {
            case 0: std::snprintf(text, sizeof text, "%.6g", v); break;
            case 1: std::snprintf(text, sizeof text, "%.12g", v); break;
            default: std::snprintf(text, sizeof text, "%.3f", std::fmod(v, 1e6)); break;
        }
        texts.emplace_back(text);
    }
    return texts;
}

std::vector<std::string> sample_whole_texts() {
    std::vector<std::string> texts;
    std::mt19937_64 random(9);
    for (std::size_t i = 0; i < kCount; ++i) {
        const long value = static_cast<long>(random() % 100000) - 1000;
        texts.push_back(i % 8 == 0 ? "0x" + std::to_string(value & 0xFFF) : std::to_string(value));
    }
    return texts;
}

// All the texts, separated by blanks, handed out again and again.
class CyclingSource final : public potencia::ByteSource {
public:
    explicit CyclingSource(const std::vector<std::string>& texts) {
        for (const std::string& t : texts) joined_ += t + ' ';
    }
    potencia::platform::ReadResult read(char* buffer, std::size_t capacity) override {
        const std::size_t count = std::min(capacity, joined_.size() - offset_);
        joined_.copy(buffer, count, offset_);
        offset_ = (offset_ + count) % joined_.size();
        return {count, 0};
    }

private:
    std::string joined_;
    std::size_t offset_ = 0;
};

double program_read(const std::string& text) {
    CyclingSource source({text});
    potencia::InputStream in(source, 64);
    double x = 0;
    potencia::read_real(in, x);
    return x;
}

double strtod_read(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

double from_chars_read(const std::string& text) {
    double x = 0;
    std::from_chars(text.data(), text.data() + text.size(), x);
    return x;
}

double fast_float_read(const std::string& text) {
    double x = 0;
    fast_float::from_chars(text.data(), text.data() + text.size(), x);
    return x;
}

template <double (*Theirs)(const std::string&)>
void read_real(benchmark::State& state) {
    potencia::_fpreset();
    std::vector<std::string> texts;
    for (const std::string& text : sample_real_texts()) {
        if (std::bit_cast<std::uint64_t>(program_read(text)) == std::bit_cast<std::uint64_t>(Theirs(text)))
            texts.push_back(text);
    }
    CyclingSource source(texts);
    potencia::InputStream in(source, 64 * 1024);
    std::vector<double> ours_values(texts.size()), theirs_values(texts.size());
    const auto ours = [&] {
        for (double& value : ours_values) potencia::read_real(in, value);
    };
    const auto theirs = [&] {
        for (std::size_t i = 0; i < texts.size(); ++i) theirs_values[i] = Theirs(texts[i]);
    };
    const auto same_bits = [&]() -> std::string {
        ours();
        theirs();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (std::bit_cast<std::uint64_t>(ours_values[i]) != std::bit_cast<std::uint64_t>(theirs_values[i]))
                return "read of " + texts[i] + " differs";
        }
        return in.good() ? std::string() : "a read failed";
    };
    compare(state, same_bits, static_cast<double>(texts.size()), ours, theirs);
}

void read_whole_against_strtol(benchmark::State& state) {
    potencia::_fpreset();
    const std::vector<std::string> texts = sample_whole_texts();
    CyclingSource source(texts);
    potencia::InputStream in(source, 64 * 1024);
    std::vector<std::int32_t> ours_values(texts.size());
    std::vector<long> theirs_values(texts.size());
    const auto ours = [&] {
        for (std::int32_t& value : ours_values) potencia::read_whole(in, value);
    };
    const auto theirs = [&] {
        for (std::size_t i = 0; i < texts.size(); ++i) theirs_values[i] = std::strtol(texts[i].c_str(), nullptr, 0);
    };
    const auto same_bits = [&]() -> std::string {
        ours();
        theirs();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (ours_values[i] != theirs_values[i]) return "read of " + texts[i] + " differs";
        }
        return {};
    };
    compare(state, same_bits, static_cast<double>(texts.size()), ours, theirs);
}

std::string program_text(double value) {
    char text[potencia::kMaxRenderedLength];
    return {text, potencia::render(value, text)};
}

std::size_t snprintf_render(double value, char* text) {
    return static_cast<std::size_t>(std::snprintf(text, 32, "%.6g", value));
}

std::size_t to_chars_render(double value, char* text) {
    return static_cast<std::size_t>(std::to_chars(text, text + 32, value, std::chars_format::general, 6).ptr - text);
}

template <std::size_t (*Theirs)(double, char*)>
void render(benchmark::State& state) {
    potencia::_fpreset();
    std::vector<double> values;
    char text[32];
    for (const double value : sample_values()) {
        if (program_text(value) == std::string(text, Theirs(value, text))) values.push_back(value);
    }
    std::vector<char> ours_texts(values.size() * 16), theirs_texts(values.size() * 32);
    std::vector<std::size_t> ours_lengths(values.size()), theirs_lengths(values.size());
    const auto ours = [&] {
        for (std::size_t i = 0; i < values.size(); ++i)
            ours_lengths[i] = potencia::render(values[i], &ours_texts[i * 16]);
    };
    const auto theirs = [&] {
        for (std::size_t i = 0; i < values.size(); ++i) theirs_lengths[i] = Theirs(values[i], &theirs_texts[i * 32]);
    };
    const auto same_bits = [&]() -> std::string {
        ours();
        theirs();
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (std::string(&ours_texts[i * 16], ours_lengths[i]) !=
                std::string(&theirs_texts[i * 32], theirs_lengths[i]))
                return "texts of " + std::to_string(values[i]) + " differ";
        }
        return {};
    };
    compare(state, same_bits, static_cast<double>(values.size()), ours, theirs);
}

}  // namespace

void register_conversion_benchmarks(int rounds) {
    const auto add = [rounds](const char* name, void (*function)(benchmark::State&)) {
        potencia::bench::register_comparison(name, function, rounds);
    };
    add("read_real/strtod", read_real<strtod_read>);
    add("read_real/from_chars", read_real<from_chars_read>);
    add("read_real/fast_float", read_real<fast_float_read>);
    add("read_whole/strtol", read_whole_against_strtol);
    add("render/snprintf", render<snprintf_render>);
    add("render/to_chars", render<to_chars_render>);
}
