/*
 * Turns the state a stream keeps after a failure into one line on standard error. Each report
 * builds its text in a fixed buffer on the stack, through helpers that append to the line and
 * return it for chaining, and sends it last. The reports only read the stream, so they must run
 * after the failure is recorded there.
 */
#include "diagnostics.h"

#include <cstring>

#include "platform.h"

namespace potencia {
namespace {

// A message is short and bounded: the longest cause and a number fit.
class Line {
public:
    Line& operator<<(const char* text) {
        const std::size_t size = std::strlen(text);
        // Text beyond the room left is cut off silently, so used_ never passes 192; no terminator
        // is stored, since send() passes the length.
        const std::size_t room = sizeof text_ - used_;
        const std::size_t count = size < room ? size : room;
        std::memcpy(text_ + used_, text, count);
        used_ += count;
        return *this;
    }
    Line& operator<<(unsigned number) {
        // Ten digits for the largest 32-bit value, 4294967295, and the terminator.
        char digits[11];
        char* first = digits + sizeof digits;
        *--first = '\0';
        // The body runs once even for 0, which gives "0".
        do {
            *--first = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number != 0);
        return *this << first;
    }

    // Starts on a fresh line when a terminal would glue it to a prompt.
    void send() const {
        if (error_line_needs_fresh_line()) platform::write_error(platform::kLineEnd, sizeof platform::kLineEnd - 1);
        platform::write_error(text_, used_);
        platform::write_error(platform::kLineEnd, sizeof platform::kLineEnd - 1);
    }

private:
    char text_[192] = {};
    std::size_t used_ = 0;
};

constexpr char kPrefix[] = "potencia: ERRO: ";

Line& cause(Line& line, int code) {
    if (const char* text = platform::describe_error(code)) return line << text;
    // Reached when the platform has no text for the code; a negative code would show as a large
    // unsigned number.
    return line << "ERRO DO SISTEMA " << static_cast<unsigned>(code);
}

// 'a' for a printable character; C's escapes for the others, so that a
// control byte or one of a multi-byte character is seen, not obeyed.
Line& quoted(Line& line, int c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The longest form, such as '\xE9' for byte 0xE9, takes six characters; the seventh stays zero
    // and ends the string.
    char text[7] = {'\'', 0, 0, 0, 0, 0, 0};
    std::size_t at = 1;
    const auto byte = static_cast<unsigned char>(c);
    switch (byte) {
        case '\t': text[at++] = '\\', text[at++] = 't'; break;
        case '\n': text[at++] = '\\', text[at++] = 'n'; break;
        case '\v': text[at++] = '\\', text[at++] = 'v'; break;
        case '\f': text[at++] = '\\', text[at++] = 'f'; break;
        case '\'': text[at++] = '\\', text[at++] = '\''; break;
        case '\\': text[at++] = '\\', text[at++] = '\\'; break;
        default:
            if (byte >= 0x20 && byte < 0x7F) {
                text[at++] = static_cast<char>(byte);
            } else {
                text[at++] = '\\', text[at++] = 'x', text[at++] = kHex[byte >> 4], text[at++] = kHex[byte & 15];
            }
    }
    text[at] = '\'';
    return line << text;
}

}  // namespace

void report_input_failure(const InputStream& in) {
    Line line;
    line << kPrefix;
    if (in.condition() == InputStream::Condition::failed) {
        quoted(line << "ESPERAVA UM NUMERO, ENCONTROU ", in.failure_character());
    } else if (in.read_error() != 0) {
        cause(line << "A LEITURA DA ENTRADA PADRAO FALHOU: ", in.read_error());
    } else if (in.ended_inside_number()) {
        line << "A ENTRADA TERMINOU NO MEIO DO NUMERO";
    } else {
        line << "A ENTRADA TERMINOU SEM UM NUMERO";
    }
    line.send();
}

void report_output_failure(const OutputStream& out) {
    Line line;
    cause(line << kPrefix << "A SAIDA PADRAO NAO ACEITOU A ESCRITA: ", out.error());
    line.send();
}

}  // namespace potencia
