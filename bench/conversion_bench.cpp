// The reads and the rendering beside the standard library's conversions, on
// the same short texts and values; and the power loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "console.h"
#include "power.h"
#include "reading.h"
#include "rendering.h"
#include "runtime.h"

namespace {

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

// All the texts, separated by blanks, handed out again and again: each read
// takes the next number from one long stream, as the dialogue's reads do.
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

template <typename Value, potencia::InputStream& (*Read)(potencia::InputStream&, Value&)>
void read_many(benchmark::State& state, const std::vector<std::string>& texts) {
    potencia::_fpreset();
    CyclingSource source(texts);
    potencia::InputStream in(source, 64 * 1024);
    for (auto _ : state) {
        Value value{};
        Read(in, value);
        benchmark::DoNotOptimize(value);
    }
    if (!in.good()) state.SkipWithError("a read failed");
}

void BM_ReadReal(benchmark::State& state) { read_many<double, potencia::read_real>(state, sample_real_texts()); }
BENCHMARK(BM_ReadReal)->Name("read_real/potencia");

void BM_Strtod(benchmark::State& state) {
    const std::vector<std::string> texts = sample_real_texts();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::strtod(texts[i].c_str(), nullptr));
        i = (i + 1) % kCount;
    }
}
BENCHMARK(BM_Strtod)->Name("read_real/strtod");

void BM_FromChars(benchmark::State& state) {
    const std::vector<std::string> texts = sample_real_texts();
    std::size_t i = 0;
    for (auto _ : state) {
        double x = 0;
        std::from_chars(texts[i].data(), texts[i].data() + texts[i].size(), x);
        benchmark::DoNotOptimize(x);
        i = (i + 1) % kCount;
    }
}
BENCHMARK(BM_FromChars)->Name("read_real/from_chars");

void BM_ReadWhole(benchmark::State& state) {
    read_many<std::int32_t, potencia::read_whole>(state, sample_whole_texts());
}
BENCHMARK(BM_ReadWhole)->Name("read_whole/potencia");

void BM_Strtol(benchmark::State& state) {
    const std::vector<std::string> texts = sample_whole_texts();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::strtol(texts[i].c_str(), nullptr, 0));
        i = (i + 1) % kCount;
    }
}
BENCHMARK(BM_Strtol)->Name("read_whole/strtol");

void BM_Render(benchmark::State& state) {
    potencia::_fpreset();
    const std::vector<double> values = sample_values();
    char text[potencia::kMaxRenderedLength];
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(potencia::render(values[i], text));
        i = (i + 1) % kCount;
    }
}
BENCHMARK(BM_Render)->Name("render/potencia");

void BM_Snprintf(benchmark::State& state) {
    const std::vector<double> values = sample_values();
    char text[32];
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%.6g", values[i]));
        i = (i + 1) % kCount;
    }
}
BENCHMARK(BM_Snprintf)->Name("render/snprintf");

void BM_ToChars(benchmark::State& state) {
    const std::vector<double> values = sample_values();
    char text[32];
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::to_chars(text, text + sizeof text, values[i], std::chars_format::general, 6));
        i = (i + 1) % kCount;
    }
}
BENCHMARK(BM_ToChars)->Name("render/to_chars");

void BM_Power(benchmark::State& state) {
    potencia::_fpreset();
    const auto n = static_cast<std::int32_t>(state.range(0));
    double x = 1.0000001;
    for (auto _ : state) {
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(potencia::raise(x, n));
    }
}
BENCHMARK(BM_Power)->Name("raise")->Arg(1)->Arg(1000)->Arg(2147483647);

}  // namespace
