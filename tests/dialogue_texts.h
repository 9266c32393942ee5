// What the program writes, as the tests expect it byte for byte.
#pragma once

#include <string>

namespace potencia::testing {

inline const std::string kBase = " DIGITE A BASE DA POTENCIA: ";
inline const std::string kExponent = " DIGITE EXPOENTE DA POTENCIA: ";
inline const std::string kLabel = " A POTENCIA EH:  ";

// The failure messages on standard error, each one line (LF on POSIX).
inline const std::string kErrorPrefix = "potencia: ERRO: ";
inline const std::string kInputEnded = kErrorPrefix + "A ENTRADA TERMINOU SEM UM NUMERO\n";
inline std::string not_a_number(const std::string& shown) {
    return kErrorPrefix + "ESPERAVA UM NUMERO, ENCONTROU " + shown + "\n";
}
inline std::string read_failed(const std::string& cause) {
    return kErrorPrefix + "A LEITURA DA ENTRADA PADRAO FALHOU: " + cause + "\n";
}
inline std::string output_refused(const std::string& cause) {
    return kErrorPrefix + "A SAIDA PADRAO NAO ACEITOU A ESCRITA: " + cause + "\n";
}

}  // namespace potencia::testing
