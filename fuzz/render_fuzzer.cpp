// The rendering of any binary64 value: a text of at most 13 characters in the
// form of its notation, whose value is the input's to six digits.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "rendering.h"
#include "runtime.h"

namespace {

bool digits(const std::string& s, std::size_t from, std::size_t to) {
    if (from >= to) return false;
    for (std::size_t i = from; i < to; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
    }
    return true;
}

// Checks "d[.ddddd]e±XX[X]" or a plain number with no trailing fraction zeros.
bool well_formed(const std::string& text) {
    std::size_t i = text[0] == '-' ? 1 : 0;
    const std::size_t e = text.find('e');
    const std::string mantissa = text.substr(i, e == std::string::npos ? std::string::npos : e - i);
    const std::size_t point = mantissa.find('.');
    if (point != std::string::npos) {
        if (!digits(mantissa, 0, point) || !digits(mantissa, point + 1, mantissa.size())) return false;
        if (mantissa.back() == '0') return false;
    } else if (!digits(mantissa, 0, mantissa.size())) {
        return false;
    }
    std::size_t significant = 0;
    bool leading = true;
    for (const char c : mantissa) {
        if (c == '.') continue;
        if (c != '0') leading = false;
        if (!leading) ++significant;
    }
    if (significant == 0 || significant > 6) return false;
    if (e == std::string::npos) return true;
    if (point != std::string::npos && point != 1) return false;
    if (point == std::string::npos && mantissa.size() != 1) return false;
    if (mantissa[0] == '0') return false;
    if (e + 1 >= text.size() || (text[e + 1] != '+' && text[e + 1] != '-')) return false;
    const std::size_t exponent_digits = text.size() - (e + 2);
    return (exponent_digits == 2 || exponent_digits == 3) && digits(text, e + 2, text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    potencia::runtime::_fpreset();
    std::uint64_t bits;
    std::memcpy(&bits, data, 8);
    const double value = std::bit_cast<double>(bits);
    char buffer[potencia::kMaxRenderedLength + 8];
    const std::size_t length = potencia::render(value, buffer);
    if (length == 0 || length > potencia::kMaxRenderedLength) std::abort();
    const std::string text(buffer, length);
    if (std::isnan(value)) {
        if (text != (std::signbit(value) ? "-NAN" : "+NAN")) std::abort();
        return 0;
    }
    if (std::isinf(value)) {
        if (text != (value < 0 ? "-INF" : "+INF")) std::abort();
        return 0;
    }
    if (value == 0) {
        if (text != "0") std::abort();
        return 0;
    }
    if (!well_formed(text)) std::abort();
    // Six significant digits: within half a unit of the sixth digit, and a
    // little more for the 80-bit scaling.
    const double back = std::strtod(text.c_str(), nullptr);
    if (std::signbit(back) != std::signbit(value)) std::abort();
    if (std::fabs(back - value) > std::fabs(value) * 5.0001e-6) std::abort();
    return 0;
}
