/*
 * Does extended-precision arithmetic under a control word that each public function loads through
 * a HardwareSettings guard and gives back on return, so results do not depend on the caller's
 * settings. Nothing else is shared between calls. Reading gathers digits into a long double plus a
 * decimal scale and applies the scale once at the end; rendering goes the other way, scaling a
 * value to six whole digits before laying them out as text.
 */
#include "reference_model.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace potencia::reference {
namespace {

// Loads 64-bit precision, nearest-even rounding, all exceptions masked, for
// the lifetime of the guard.
class HardwareSettings {
public:
    HardwareSettings() {
        __asm__ volatile("fnstcw %0" : "=m"(saved_));
        const std::uint16_t wanted = 0x037F;
        __asm__ volatile("fldcw %0" : : "m"(wanted));
    }
    // Flags raised under the guard are cleared first; otherwise a restored word that unmasks one
    // of them would make a later x87 instruction trap.
    ~HardwareSettings() { __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(saved_)); }
    HardwareSettings(const HardwareSettings&) = delete;
    HardwareSettings& operator=(const HardwareSettings&) = delete;

private:
    std::uint16_t saved_;
};

bool digit(char c) { return c >= '0' && c <= '9'; }
bool blank(char c) { return c == ' ' || (c >= 9 && c <= 13); }

long double ten_to(long k) {
    long double power = 1.0L, square = 10.0L;
    while (k > 0) {
        if (k % 2 == 1) power = square * power;
        k /= 2;
        if (k > 0) square = square * square;
    }
    return power;
}

}  // namespace

RealReadOutcome read_real(std::string_view text) {
    HardwareSettings settings;
    RealReadOutcome outcome;
    std::size_t i = 0;
    const std::size_t size = text.size();
    auto fail = [&](std::size_t at) {
        outcome.consumed = at;
        outcome.failed_at_end = at == size;
        return outcome;
    };
    while (i < size && blank(text[i])) ++i;
    if (i == size) return fail(i);
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';

    long double a = 0.0L;
    bool full = false;
    long long scale = 0;
    std::size_t digits = 0;
    // Once another factor of ten would overflow, full stays set and a stays finite. A dropped
    // whole digit still counts as a place, so the caller raises scale; a dropped fraction digit
    // changes nothing. "12.5" gives a = 125, scale = -1.
    auto fold = [&](char c) {  // false when the digit was dropped
        if (full) return false;
        const long double t = a * 10.0L;
        if (std::isinf(t)) {
            full = true;
            return false;
        }
        a = t + static_cast<long double>(c - '0');
        return true;
    };
    for (; i < size && digit(text[i]); ++i, ++digits) {
        if (!fold(text[i])) ++scale;
    }
    if (i < size && text[i] == '.') {
        for (++i; i < size && digit(text[i]); ++i, ++digits) {
            if (fold(text[i])) --scale;
        }
    }
    if (digits == 0) return fail(i);
    if (i < size && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool exponent_negative = false;
        if (i < size && (text[i] == '+' || text[i] == '-')) exponent_negative = text[i++] == '-';
        // "1e" and "1e+" fail even after a complete mantissa, with the marker and sign counted as
        // consumed.
        if (i == size || !digit(text[i])) return fail(i);
        long long e = 0;
        for (; i < size && digit(text[i]); ++i) {
            // Stops growing by 493199 at the latest, so e cannot overflow; further digits are
            // still consumed.
            if (e < 49320) e = e * 10 + (text[i] - '0');
        }
        scale += exponent_negative ? -e : e;
    }
    if (scale > 493200) scale = 493200;
    if (scale < -493200) scale = -493200;

    long s = static_cast<long>(scale);
    long double v;
    // Splits a large negative scale so the divisor stays finite: -5000 becomes a factor of 1e-2466
    // and a division by 10^2534. At -8000, -5534 remains and the result is zero.
    if (s <= -4931) {
        a = a * 1e-2466L;
        s += 2466;
    }
    if (s < -4931) {
        v = 0.0L;
    } else if (s > 4932) {
        v = a == 0.0L ? 0.0L : static_cast<long double>(DBL_MAX);
    } else if (s == 0) {
        v = a;
    } else {
        // The overflow test compares p with LDBL_MAX / a before multiplying; requiring a > 1 keeps
        // that quotient finite.
        const long double p = ten_to(s < 0 ? -s : s);
        if (s < 0) {
            v = a / p;
        } else if (a > 1.0L && p > LDBL_MAX / a) {
            v = static_cast<long double>(DBL_MAX);
        } else {
            v = p * a;
        }
    }
    if (negative) v = -v;
    if (v > static_cast<long double>(DBL_MAX)) v = DBL_MAX;
    if (v < -static_cast<long double>(DBL_MAX)) v = -DBL_MAX;
    // The volatile store forces rounding to binary64 while the guard is still active.
    volatile double narrowed = static_cast<double>(v);
    outcome.stored = true;
    outcome.value = narrowed;
    outcome.consumed = i;
    return outcome;
}

double raise(double x, std::int32_t n) {
    HardwareSettings settings;
    // Volatile makes every product round to double, not just the last. For n = 5, pot goes x, then
    // x * x^4; n <= 0 returns 1.
    volatile double pot = 1.0;
    volatile double ter = x;
    while (n > 0) {
        if (n % 2 == 1) pot = static_cast<double>(static_cast<long double>(pot) * static_cast<long double>(ter));
        ter = static_cast<double>(static_cast<long double>(ter) * static_cast<long double>(ter));
        n /= 2;
    }
    return pot;
}

std::string render(double value) {
    HardwareSettings settings;
    if (std::isinf(value)) return value < 0 ? "-INF" : "+INF";
    if (std::isnan(value)) return std::signbit(value) ? "-NAN" : "+NAN";
    if (value == 0) return "0";
    const bool negative = value < 0;
    long double v = std::fabs(static_cast<long double>(value));

    // The estimate from the binary exponent and seven fraction bits.
    const int e = std::ilogb(v);
    const long double m = std::scalbn(v, -e);  // in [1, 2), exact
    const int t = static_cast<int>((m - 1.0L) * 128.0L);
    // d estimates the digits before the decimal point, since 19728 / 65536 is about log10(2). For
    // 1024, e = 10 and t = 0 give 3.01, so d = 4 and v becomes 102400.
    long d = static_cast<long>(std::ceil((19728.0 * e + 154.0 * t) / 65536.0));

    static const long double small[8] = {1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L};
    static const long double large[10] = {1e8L, 1e16L, 1e32L, 1e64L, 1e128L, 1e256L, 1e512L, 1e1024L, 1e2048L, 1e4096L};
    auto power = [&](long s) {
        long double p = small[s % 8];
        for (int k = 3; k <= 12; ++k) {
            if ((s >> k) & 1) p = p * large[k - 3];
        }
        return p;
    };
    const long scale = 6 - d;
    if (scale > 0) v = v * power(scale);
    if (scale < 0) v = v / power(-scale);
    if (v > 1e6L) {
        ++d;
        v = v / 10.0L;
    } else if (v < 1e5L) {
        --d;
        v = v * 10.0L;
    }
    long long whole = static_cast<long long>(std::rint(v));
    // Rounding can carry into a seventh digit: 999999.5 becomes 1000000, so d goes from 6 to 7 and
    // the text is "1e+06".
    if (whole == 1000000) {
        ++d;
        whole = 100000;
    }
    char six[8];
    std::snprintf(six, sizeof six, "%06lld", whole);
    std::string digits(six);
    std::string text = negative ? "-" : "";
    if (d < -3 || d > 6) {
        std::string fraction = digits.substr(1);
        while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
        char exponent[32];
        std::snprintf(exponent, sizeof exponent, "e%c%02ld", d - 1 < 0 ? '-' : '+', std::labs(d - 1));
        text += digits.substr(0, 1) + (fraction.empty() ? "" : "." + fraction) + exponent;
    } else {
        // The point is present even when d = 6, so stripping zeros from "100000." stops there and
        // keeps the whole digits.
        std::string plain =
            d <= 0 ? "0." + std::string(static_cast<std::size_t>(-d), '0') + digits
                   : digits.substr(0, static_cast<std::size_t>(d)) + "." + digits.substr(static_cast<std::size_t>(d));
        while (plain.back() == '0' && plain.find('.') != std::string::npos) plain.pop_back();
        if (plain.back() == '.') plain.pop_back();
        text += plain;
    }
    return text;
}

}  // namespace potencia::reference
