/* The floor for the whole-process comparison: the same dialogue with nothing
 * but read(2) and write(2) around the C library's own conversions. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void say(const char* text) {
    if (write(STDOUT_FILENO, text, strlen(text)) < 0) exit(1);
}

int main(void) {
    char input[4096];
    say(" DIGITE A BASE DA POTENCIA: ");
    const ssize_t count = read(STDIN_FILENO, input, sizeof input - 1);
    if (count <= 0) return 1;
    input[count] = '\0';
    char* rest;
    const double x = strtod(input, &rest);
    say(" DIGITE EXPOENTE DA POTENCIA: ");
    long n = strtol(rest, NULL, 0);
    double pot = 1, ter = x;
    for (; n > 0; n /= 2) {
        if (n % 2 == 1) pot *= ter;
        ter *= ter;
    }
    char text[64];
    snprintf(text, sizeof text, " A POTENCIA EH:  %g", pot);
    say(text);
    return 0;
}
