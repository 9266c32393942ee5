/* The floor for streaming: reads standard input to its end in 64 KiB
 * requests, the program's own buffer size, and does nothing with it. */
#include <unistd.h>

int main(void) {
    static char buffer[64 * 1024];
    ssize_t count;
    while ((count = read(0, buffer, sizeof buffer)) > 0) {
    }
    return count < 0;
}
