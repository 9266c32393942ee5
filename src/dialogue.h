// The dialogue: base, exponent until it is not negative, the power.
#pragma once

#include "console.h"

namespace potencia {

// The whole dialogue on the given streams; returns the exit status: 0, or 1
// when a read yields no value, reported on standard error.
int run_dialogue(InputStream& cin, OutputStream& cout);

// The dialogue on the standard streams.
int main();

}  // namespace potencia
