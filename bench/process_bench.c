/* Whole runs of two programs, interleaved: in each round both run once on
 * the same input, in an order a coin decides. Each run is spawned directly
 * (fork and exec, no shell) and timed from the fork to the end of wait4,
 * which also gives its peak resident size. The harness is a small static C
 * program on purpose: Linux counts the memory a child had before exec in its
 * peak, so a large parent would inflate every figure.
 *
 *   process_bench dialogue ROUNDS TEXT OURS THEIRS        TEXT on a pipe, output read from a pipe
 *   process_bench stream ROUNDS FEED BYTES PATTERN SUFFIX OURS THEIRS
 *                                                         FEED's bytes through a pipe, output to /dev/null
 *   process_bench file ROUNDS PATH OURS THEIRS            a file as standard input, output to /dev/null
 *
 * Prints one line of raw rounds, which bench/table.py turns into figures:
 * the per-round time ratios (ours / theirs) and each side's seconds, each a
 * comma-separated list in round order, each side's largest peak in KiB and,
 * for the two input modes, the bytes read in a run. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kMaxRounds = 10000 };

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static void fail(const char* what) {
    perror(what);
    exit(2);
}

/* Runs `program` with the given descriptors as standard input and output
 * (standard error goes to /dev/null); returns its exit status and peak. */
static pid_t spawn(const char* program, char* const* arguments, int input, int output) {
    const pid_t pid = fork();
    if (pid < 0) fail("fork");
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (dup2(input, 0) < 0 || dup2(output, 1) < 0 || dup2(null, 2) < 0) _exit(126);
        for (int fd = 3; fd < 64; ++fd) close(fd);
        execv(program, arguments);
        _exit(127);
    }
    return pid;
}

static long finish(pid_t pid) {
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) < 0) fail("wait4");
    if (!WIFEXITED(status)) {
        fprintf(stderr, "process_bench: a run ended by a signal\n");
        exit(2);
    }
    return usage.ru_maxrss;
}

struct Setup {
    const char* mode;
    const char* text;    /* dialogue */
    const char* feed;    /* stream */
    const char* bytes;   /* stream */
    const char* pattern; /* stream */
    const char* suffix;  /* stream */
    const char* path;    /* file */
};

/* What the last dialogue run wrote. */
static char last_output[4096];

/* One run of `program`; returns its time and stores its peak. */
static double run(const struct Setup* setup, const char* program, long* peak) {
    char* arguments[] = {(char*)program, NULL};
    const double start = now();
    if (strcmp(setup->mode, "dialogue") == 0) {
        int in[2], out[2];
        if (pipe(in) < 0 || pipe(out) < 0) fail("pipe");
        const pid_t pid = spawn(program, arguments, in[0], out[1]);
        close(in[0]);
        close(out[1]);
        const size_t length = strlen(setup->text);
        if (write(in[1], setup->text, length) != (ssize_t)length) fail("write");
        close(in[1]);
        size_t kept = 0;
        ssize_t got;
        while ((got = read(out[0], last_output + kept, sizeof last_output - 1 - kept)) > 0) kept += (size_t)got;
        last_output[kept] = '\0';
        close(out[0]);
        *peak = finish(pid);
    } else if (strcmp(setup->mode, "stream") == 0) {
        int link[2];
        if (pipe(link) < 0) fail("pipe");
        const int null = open("/dev/null", O_WRONLY);
        char* feed_arguments[] = {(char*)setup->feed, (char*)setup->bytes, (char*)setup->pattern, (char*)setup->suffix,
                                  NULL};
        const pid_t feeder = spawn(setup->feed, feed_arguments, 0, link[1]);
        const pid_t pid = spawn(program, arguments, link[0], null);
        close(link[0]);
        close(link[1]);
        close(null);
        *peak = finish(pid);
        finish(feeder);
    } else {
        const int input = open(setup->path, O_RDONLY);
        const int null = open("/dev/null", O_WRONLY);
        if (input < 0 || null < 0) fail(setup->path);
        const pid_t pid = spawn(program, arguments, input, null);
        close(input);
        close(null);
        *peak = finish(pid);
    }
    return now() - start;
}

/* `name=v1,v2,...`: the values of every round, in order. */
static void print_rounds(const char* name, const double* values, int count) {
    printf("%s=", name);
    for (int i = 0; i < count; ++i) printf(i == 0 ? "%.9g" : ",%.9g", values[i]);
}

static double ratios[kMaxRounds], ours_times[kMaxRounds], theirs_times[kMaxRounds];

int main(int argc, char** argv) {
    struct Setup setup = {0};
    int next = 3;
    if (argc < 3) return 2;
    setup.mode = argv[1];
    const int rounds = atoi(argv[2]);
    if (rounds < 1 || rounds > kMaxRounds) return 2;
    if (strcmp(setup.mode, "dialogue") == 0 && argc == 6) {
        setup.text = argv[next++];
    } else if (strcmp(setup.mode, "stream") == 0 && argc == 9) {
        setup.feed = argv[next++];
        setup.bytes = argv[next++];
        setup.pattern = argv[next++];
        setup.suffix = argv[next++];
    } else if (strcmp(setup.mode, "file") == 0 && argc == 6) {
        setup.path = argv[next++];
    } else {
        fprintf(stderr, "usage: see the head of process_bench.c\n");
        return 2;
    }
    const char* ours = argv[next++];
    const char* theirs = argv[next++];
    signal(SIGPIPE, SIG_IGN);
    long ours_peak = 0, theirs_peak = 0, peak = 0;
    /* Warm the page cache and the loader; in a dialogue both sides must
     * write the same text. */
    char ours_output[sizeof last_output];
    run(&setup, ours, &peak);
    memcpy(ours_output, last_output, sizeof last_output);
    run(&setup, theirs, &peak);
    if (strcmp(ours_output, last_output) != 0) {
        fprintf(stderr, "process_bench: the two programs wrote different texts:\n%s\n%s\n", ours_output, last_output);
        return 1;
    }
    unsigned coin = 0x5EED;
    for (int i = 0; i < rounds; ++i) {
        coin = coin * 1103515245u + 12345u;
        double ours_time, theirs_time;
        if ((coin >> 16) & 1) {
            ours_time = run(&setup, ours, &peak);
            if (peak > ours_peak) ours_peak = peak;
            theirs_time = run(&setup, theirs, &peak);
            if (peak > theirs_peak) theirs_peak = peak;
        } else {
            theirs_time = run(&setup, theirs, &peak);
            if (peak > theirs_peak) theirs_peak = peak;
            ours_time = run(&setup, ours, &peak);
            if (peak > ours_peak) ours_peak = peak;
        }
        ratios[i] = ours_time / theirs_time;
        ours_times[i] = ours_time;
        theirs_times[i] = theirs_time;
    }
    double bytes = setup.bytes ? atof(setup.bytes) : 0;
    struct stat file;
    if (setup.path && stat(setup.path, &file) == 0) bytes = (double)file.st_size;
    print_rounds("ratio", ratios, rounds);
    putchar(' ');
    print_rounds("ours_s", ours_times, rounds);
    putchar(' ');
    print_rounds("theirs_s", theirs_times, rounds);
    printf(" ours_peak_kib=%ld theirs_peak_kib=%ld", ours_peak, theirs_peak);
    if (bytes > 0) printf(" bytes=%.0f", bytes);
    printf("\n");
    return 0;
}
