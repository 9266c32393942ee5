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

// The texts or values of one round; each round meets a set of its own.
constexpr std::size_t kCount = 1024;
// Reported when fewer than kCount inputs pass the filter, which leaves agreed with an empty
// vector.
constexpr const char* kTooFewInputs = "fewer inputs than one round's on which both sides agree";

// The fixed seed gives the same values on each run. A mantissa from 1 to 10 times a power of ten
// from -30 to 30 spreads them evenly over the decades; uniform values would nearly all lie near
// the top.
std::vector<double> sample_values(std::size_t count) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::vector<double> values;
    for (std::size_t i = 0; i < count; ++i) values.push_back(mantissa(random) * std::pow(10.0, exponent(random)));
    return values;
}

// Texts as a user types them: up to 20 characters.
std::vector<std::string> sample_real_texts(std::size_t count) {
    std::vector<std::string> texts;
    char text[32];
    std::mt19937_64 random(8);
    for (const double v : sample_values(count)) {
        switch (random() % 3) {
            case 0: std::snprintf(text, sizeof text, "%.6g", v); break;
            case 1: std::snprintf(text, sizeof text, "%.12g", v); break;
            // The remainder keeps the fixed notation short: 1e30 itself would print 31 digits and
            // ".000", more than `text` holds. Values below 0.0005 become "0.000".
            default: std::snprintf(text, sizeof text, "%.3f", std::fmod(v, 1e6)); break;
        }
        texts.emplace_back(text);
    }
    return texts;
}

std::vector<std::string> sample_whole_texts(std::size_t count) {
    std::vector<std::string> texts;
    std::mt19937_64 random(9);
    for (std::size_t i = 0; i < count; ++i) {
        // From -1000 to 98999. The remainder is made signed before the subtraction, which would
        // otherwise wrap around.
        const long value = static_cast<long>(random() % 100000) - 1000;
        // Every eighth text is hexadecimal. Its digits are the decimal ones of the masked value,
        // so 255 gives "0x255", which reads as 597; only the reads have to agree, not the value
        // drawn here. The mask also keeps a minus sign from following "0x": -1 gives "0x4095".
        texts.push_back(i % 8 == 0 ? "0x" + std::to_string(value & 0xFFF) : std::to_string(value));
    }
    return texts;
}

// All the texts, separated by blanks, handed out again and again.
class CyclingSource final : public potencia::ByteSource {
public:
    // `texts` must not be empty, since read takes a remainder by the joined length. The last text
    // gets its blank too, so that it does not run into the first when the stream starts over.
    explicit CyclingSource(const std::vector<std::string>& texts) {
        for (const std::string& t : texts) joined_ += t + ' ';
    }
    // Hands out at most the rest of the joined text and starts over in the next call, so the
    // stream has no end. With "1 2 " and a capacity of 3 the calls return 3 bytes, 1 byte, then 3
    // again.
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

// A source and a stream of its own for each text, so that nothing of one read carries over to the
// next. This is for choosing the inputs; the timed reads share one stream.
double program_read(const std::string& text) {
    CyclingSource source({text});
    potencia::InputStream in(source, 64);
    double x = 0;
    potencia::read_real(in, x);
    return x;
}

double strtod_read(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// The error code is dropped: a failed conversion leaves x at 0, which the comparison with the
// program's result then judges like any other value.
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

// Of `candidates`, the first `wanted` on which both sides agree, or all
// that agree rounded down to whole sets when fewer do.
template <typename T, typename Agree>
std::vector<T> agreed(const std::vector<T>& candidates, std::size_t wanted, Agree agree) {
    std::vector<T> kept;
    for (const T& candidate : candidates) {
        if (kept.size() == wanted) break;
        if (agree(candidate)) kept.push_back(candidate);
    }
    // Whole sets only, so that a set's first index plus kCount stays inside the vector: 2500 kept
    // become 2048, and fewer than 1024 become none.
    kept.resize(kept.size() / kCount * kCount);
    return kept;
}

// The program reads the sets one after another from one stream, which
// cycles through all of them; the sets tell the other side where the
// stream is.
template <double (*Theirs)(const std::string&)>
void read_real(benchmark::State& state) {
    // Comes before the choice of texts, which already runs the program's read, so that the choice
    // and the timing use the same floating-point setting.
    potencia::runtime::_fpreset();
    const std::size_t wanted = kCount * potencia::bench::input_sets(state);
    // Twice the wanted number of candidates, to make up for those on which the two sides differ.
    // The bits are compared, not the values, so 0 and -0 count as different.
    const std::vector<std::string> texts = agreed(sample_real_texts(2 * wanted), wanted, [](const std::string& text) {
        return std::bit_cast<std::uint64_t>(program_read(text)) == std::bit_cast<std::uint64_t>(Theirs(text));
    });
    // Has to precede the source, which cannot cycle through an empty list.
    if (texts.empty()) {
        potencia::bench::skip_with_error(state, kTooFewInputs);
        return;
    }
    CyclingSource source(texts);
    potencia::InputStream in(source, 64 * 1024);
    std::vector<double> ours_values(kCount), theirs_values(kCount);
    potencia::bench::InputSets sets_of_texts(texts.size(), kCount);
    // Each call takes the next kCount numbers from the stream, wherever it stands, so the sets
    // must move on once for each call or the other side converts different texts. As the texts
    // fill whole sets, both return to the start together: with 2048 texts, the third call reads
    // the first set again.
    const auto ours = [&] {
        for (double& value : ours_values) potencia::read_real(in, value);
    };
    const auto theirs = [&] {
        for (std::size_t i = 0; i < kCount; ++i) theirs_values[i] = Theirs(texts[sets_of_texts.first() + i]);
    };
    const auto same_bits = [&] {
        const std::string difference = sets_of_texts.check_each([&]() -> std::string {
            ours();
            theirs();
            for (std::size_t i = 0; i < kCount; ++i) {
                if (std::bit_cast<std::uint64_t>(ours_values[i]) != std::bit_cast<std::uint64_t>(theirs_values[i]))
                    return "read of " + texts[sets_of_texts.first() + i] + " differs";
            }
            return {};
        });
        // A difference is reported first, as it names the text. The stream's state is asked only
        // when all values matched, since a failed read could leave a value that happens to match.
        return !difference.empty() || in.good() ? difference : "a read failed";
    };
    compare(state, same_bits, static_cast<double>(kCount), ours, theirs, [&] { sets_of_texts.next(); });
}

void read_whole_against_strtol(benchmark::State& state) {
    potencia::runtime::_fpreset();
    // No filter here: every text has to read the same on both sides, and the count is a whole
    // number of sets already.
    const std::vector<std::string> texts = sample_whole_texts(kCount * potencia::bench::input_sets(state));
    CyclingSource source(texts);
    potencia::InputStream in(source, 64 * 1024);
    std::vector<std::int32_t> ours_values(kCount);
    std::vector<long> theirs_values(kCount);
    potencia::bench::InputSets sets_of_texts(texts.size(), kCount);
    const auto ours = [&] {
        for (std::int32_t& value : ours_values) potencia::read_whole(in, value);
    };
    const auto theirs = [&] {
        // Base 0 lets strtol recognise the "0x" texts. It would also read a leading 0 as octal,
        // but the decimal texts have none apart from "0" itself.
        for (std::size_t i = 0; i < kCount; ++i)
            theirs_values[i] = std::strtol(texts[sets_of_texts.first() + i].c_str(), nullptr, 0);
    };
    const auto same_bits = [&] {
        return sets_of_texts.check_each([&]() -> std::string {
            ours();
            theirs();
            for (std::size_t i = 0; i < kCount; ++i) {
                // The 32-bit value is widened to long for the comparison, so nothing is cut off.
                if (ours_values[i] != theirs_values[i])
                    return "read of " + texts[sets_of_texts.first() + i] + " differs";
            }
            return {};
        });
    };
    compare(state, same_bits, static_cast<double>(kCount), ours, theirs, [&] { sets_of_texts.next(); });
}

// The string is built from the length that render returns, so the buffer needs no terminator.
std::string program_text(double value) {
    char text[potencia::kMaxRenderedLength];
    return {text, potencia::render(value, text)};
}

std::size_t snprintf_render(double value, char* text) {
    return static_cast<std::size_t>(std::snprintf(text, 32, "%.6g", value));
}

// The general format with precision 6 is defined to give what "%.6g" gives in the C locale. No
// terminator is written; the length is the distance to the returned end.
std::size_t to_chars_render(double value, char* text) {
    return static_cast<std::size_t>(std::to_chars(text, text + 32, value, std::chars_format::general, 6).ptr - text);
}

template <std::size_t (*Theirs)(double, char*)>
void render(benchmark::State& state) {
    potencia::runtime::_fpreset();
    const std::size_t wanted = kCount * potencia::bench::input_sets(state);
    const std::vector<double> values = agreed(sample_values(2 * wanted), wanted, [](double value) {
        char text[32];
        // Theirs fills the buffer while the string's arguments are evaluated, before the string
        // copies from it.
        return program_text(value) == std::string(text, Theirs(value, text));
    });
    if (values.empty()) {
        potencia::bench::skip_with_error(state, kTooFewInputs);
        return;
    }
    // Fixed slots, 16 bytes for the program's texts and 32 for the other side's, the limit its
    // functions pass on: text 3 starts at byte 48 here and at byte 96 there. A longer text would
    // run into the next slot.
    std::vector<char> ours_texts(kCount * 16), theirs_texts(kCount * 32);
    std::vector<std::size_t> ours_lengths(kCount), theirs_lengths(kCount);
    potencia::bench::InputSets sets_of_values(values.size(), kCount);
    const auto ours = [&] {
        for (std::size_t i = 0; i < kCount; ++i)
            ours_lengths[i] = potencia::render(values[sets_of_values.first() + i], &ours_texts[i * 16]);
    };
    const auto theirs = [&] {
        for (std::size_t i = 0; i < kCount; ++i)
            theirs_lengths[i] = Theirs(values[sets_of_values.first() + i], &theirs_texts[i * 32]);
    };
    const auto same_bits = [&] {
        return sets_of_values.check_each([&]() -> std::string {
            ours();
            theirs();
            for (std::size_t i = 0; i < kCount; ++i) {
                // Compared by length, since a slot may still hold the tail of a longer text from
                // an earlier set.
                if (std::string(&ours_texts[i * 16], ours_lengths[i]) !=
                    std::string(&theirs_texts[i * 32], theirs_lengths[i]))
                    return "texts of " + std::to_string(values[sets_of_values.first() + i]) + " differ";
            }
            return {};
        });
    };
    compare(state, same_bits, static_cast<double>(kCount), ours, theirs, [&] { sets_of_values.next(); });
}

}  // namespace

// In each name the program's routine comes first, then what it is measured against. The other side
// is a template argument where there are several, so its call is fixed at compile time and no
// function pointer is loaded in the timed loop.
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
