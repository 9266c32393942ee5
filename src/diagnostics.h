// The program's failure messages on standard error: one line each, in one
// shape, "potencia: ERRO: " and what happened, in the dialogue's upper-case
// Portuguese without accents, ended as the platform ends lines.
#pragma once

#include "console.h"

namespace potencia {

// Why a read yielded no value: the input ended first, a character that
// starts no number (shown, escaped when it is not printable), or the cause
// of a failed read.
void report_input_failure(const InputStream& in);

// Why standard output refused a write, with its cause.
void report_output_failure(const OutputStream& out);

}  // namespace potencia
