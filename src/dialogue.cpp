#include "dialogue.h"

#include <cstdint>

#include "diagnostics.h"
#include "power.h"
#include "reading.h"
#include "rendering.h"

namespace potencia {
namespace {

// A read that yields no value ends the dialogue: there is nothing sound to
// compute with, and asking again could never end once the input is failed.
int input_failure(const InputStream& cin) {
    report_input_failure(cin);
    return 1;
}

}  // namespace

int run_dialogue(InputStream& cin, OutputStream& cout) {
    // x the base, n the exponent, pot (potencia) the power.
    double x;
    std::int32_t n;
    cout << " DIGITE A BASE DA POTENCIA: ";
    if (!(cin >> x)) return input_failure(cin);
    do {
        cout << " DIGITE EXPOENTE DA POTENCIA: ";
        if (!(cin >> n)) return input_failure(cin);
    } while (n < 0);
    const double pot = potencia::raise(x, n);
    cout << " A POTENCIA EH:  " << pot;
    return 0;
}

int main() { return run_dialogue(standard_input(), standard_output()); }

}  // namespace potencia
