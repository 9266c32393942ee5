#include "dialogue.h"

#include <cstdint>

#include "power.h"
#include "reading.h"
#include "rendering.h"

namespace potencia {
namespace {

// A read that yields no value ends the dialogue: there is nothing sound to
// compute with, and asking again could never end once the input is failed.
int input_failure() {
    report_error("ENTRADA INVALIDA: ESPERAVA UM NUMERO");
    return 1;
}

}  // namespace

int run_dialogue(InputStream& cin, OutputStream& cout) {
    double x;
    std::int32_t n;
    cout << " DIGITE A BASE DA POTENCIA: ";
    if (!(cin >> x)) return input_failure();
    do {
        cout << " DIGITE EXPOENTE DA POTENCIA: ";
        if (!(cin >> n)) return input_failure();
    } while (n < 0);
    const double pot = raise(x, n);
    cout << " A POTENCIA EH:  " << pot;
    return 0;
}

int main() { return run_dialogue(standard_input(), standard_output()); }

}  // namespace potencia
