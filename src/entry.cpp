// The process entry point. Arguments and environment play no part.
#include "console.h"
#include "dialogue.h"
#include "runtime.h"

int main() { potencia::runtime::start(potencia::main, potencia::set_up_standard_streams); }
