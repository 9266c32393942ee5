// Writes BYTES bytes of PATTERN, repeated, then SUFFIX, to standard output as
// fast as a pipe takes them: the producer for the streaming measurements.
//   potencia_feed BYTES PATTERN [SUFFIX]
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const unsigned long long total = std::strtoull(argv[1], nullptr, 10);
    std::string block;
    while (block.size() < (1u << 20)) block += argv[2];
    block.resize(1u << 20);
    unsigned long long sent = 0;
    while (sent < total) {
        const std::size_t chunk = total - sent < block.size() ? static_cast<std::size_t>(total - sent) : block.size();
        std::size_t done = 0;
        while (done < chunk) {
            const ssize_t n = write(STDOUT_FILENO, block.data() + done, chunk - done);
            if (n <= 0) return 1;
            done += static_cast<std::size_t>(n);
        }
        sent += chunk;
    }
    if (argc > 3 && write(STDOUT_FILENO, argv[3], std::strlen(argv[3])) < 0) return 1;
    return 0;
}
