// The causes of failed reads and writes by their POSIX names, for the POSIX
// and the WASI layers: WASI's error codes are the C library's errno values.
#include <cerrno>

#include "platform.h"

namespace potencia::platform {

const char* describe_error(int code) {
    switch (code) {
        case EBADF: return "DESCRITOR FECHADO OU INVALIDO (EBADF)";
        case EISDIR: return "E UM DIRETORIO (EISDIR)";
        case EIO: return "ERRO DE ENTRADA E SAIDA (EIO)";
        case EPIPE: return "O LEITOR FECHOU O CANAL (EPIPE)";
        case ENOSPC: return "SEM ESPACO NO DISPOSITIVO (ENOSPC)";
        case EFBIG: return "LIMITE DE TAMANHO DE ARQUIVO (EFBIG)";
        case EDQUOT: return "COTA DE DISCO ESGOTADA (EDQUOT)";
        case EACCES: return "ACESSO NEGADO (EACCES)";
        case EPERM: return "OPERACAO NAO PERMITIDA (EPERM)";
        case EINVAL: return "OPERACAO INVALIDA NESTE DESCRITOR (EINVAL)";
        case ENXIO: return "DISPOSITIVO AUSENTE (ENXIO)";
        case ECONNRESET: return "CONEXAO REINICIADA (ECONNRESET)";
        default: return nullptr;
    }
}

}  // namespace potencia::platform
