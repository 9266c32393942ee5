// What the program writes, as the tests expect it byte for byte.
#pragma once

#include <string>

namespace potencia::testing {

inline const std::string kBase = " DIGITE A BASE DA POTENCIA: ";
inline const std::string kExponent = " DIGITE EXPOENTE DA POTENCIA: ";
inline const std::string kLabel = " A POTENCIA EH:  ";
inline const std::string kInputError = "ENTRADA INVALIDA: ESPERAVA UM NUMERO\n";
inline const std::string kOutputError = "ERRO: A SAIDA PADRAO NAO ACEITOU A ESCRITA\n";

}  // namespace potencia::testing
