// Two sides of a comparison timed in alternating rounds. In each round both
// run the same batch, in an order a coin decides, so that both meet the same
// moments of a busy machine. Google Benchmark drives the rounds (one
// iteration each). Before any timing, a check that both sides give the same
// bits on the timed inputs; a benchmark whose sides differ reports an error
// instead of rounds.
//
// Each comparison appends its rounds, raw, to the file --rounds-log=FILE
// names; bench/table.py alone turns them into figures (the median of the
// per-round ratios, ours / theirs, with the 10th to 90th percentile as its
// spread). The rounds of one pass all fall within a fraction of a second,
// and a burst of a neighbour's load on a shared host can slow one side for
// longer than that, so bench/run.sh pools several passes of the whole set,
// run one after another, and each figure comes from rounds spread over the
// run.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace potencia::bench {

// Where the rounds go (empty: nowhere), and the name of the comparison
// that is running, as the table names it.
struct RoundsLog {
    std::string path;
    std::string current;
};

inline RoundsLog& rounds_log() {
    static RoundsLog log;
    return log;
}

// One line per series: the comparison's name, the series' name, its values.
inline void append_rounds(const char* series, const std::vector<double>& values) {
    std::ofstream out(rounds_log().path, std::ios::app);
    out << rounds_log().current << ' ' << series;
    for (const double value : values) out << ' ' << value;
    out << '\n';
}

// Runs `batch` once and returns the nanoseconds it took.
template <typename Batch>
double time_batch(Batch& batch) {
    const auto start = std::chrono::steady_clock::now();
    batch();
    benchmark::ClobberMemory();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// How many input sets a comparison that moves on to new inputs draws: one
// for the warm-up and one for each round.
inline std::size_t input_sets(const benchmark::State& state) {
    return static_cast<std::size_t>(state.max_iterations) + 1;
}

// The input sets of a comparison that moves on to new inputs: sets of
// `per_set` inputs laid end to end, `total` in all; first() is where the
// current one starts, the same on both sides.
class InputSets {
public:
    InputSets(std::size_t total, std::size_t per_set) : total_(total), per_set_(per_set) {}
    std::size_t first() const { return first_; }
    // compare's next_inputs: on to the next set, round and round.
    void next() { first_ = (first_ + per_set_) % total_; }
    // Runs `check` (a difference, or empty) on every set in turn until one
    // differs, then goes back to the first set.
    template <typename Check>
    std::string check_each(Check check) {
        std::string difference;
        for (first_ = 0; first_ < total_ && difference.empty(); first_ += per_set_) difference = check();
        first_ = 0;
        return difference;
    }

private:
    std::size_t total_;
    std::size_t per_set_;
    std::size_t first_ = 0;
};

// For comparisons whose inputs stay the same from round to round.
struct SameInputs {
    void operator()() const {}
};

// Reports a comparison that cannot be timed; the rounds then run empty.
inline void skip_with_error(benchmark::State& state, const std::string& message) {
    state.SkipWithError(message.c_str());
    for (auto _ : state) {
    }
}

// `same_bits` says whether both sides agree; `ours` and `theirs` each run
// one batch of `operations` operations. `next_inputs`, untimed, runs after
// the warm-up and after each round: a comparison that branches on its
// inputs moves both sides on to inputs neither has met, since a branch
// predictor learns a few thousand random outcomes that repeat in every
// round, and the figure would then hold only for inputs seen before.
template <typename Check, typename Ours, typename Theirs, typename NextInputs = SameInputs>
void compare(benchmark::State& state, Check same_bits, double operations, Ours ours, Theirs theirs,
             NextInputs next_inputs = {}) {
    if (const std::string difference = same_bits(); !difference.empty()) {
        skip_with_error(state, difference);
        return;
    }
    time_batch(ours);  // warm caches and predictors on both sides
    time_batch(theirs);
    next_inputs();
    std::vector<double> ours_ns, theirs_ns, ratios;
    std::minstd_rand coin(0x5EED);
    for (auto _ : state) {
        double ours_time;
        double theirs_time;
        if ((coin() & 1) != 0) {
            ours_time = time_batch(ours);
            theirs_time = time_batch(theirs);
        } else {
            theirs_time = time_batch(theirs);
            ours_time = time_batch(ours);
        }
        ours_ns.push_back(ours_time / operations);
        theirs_ns.push_back(theirs_time / operations);
        ratios.push_back(ours_time / theirs_time);
        next_inputs();
    }
    if (!rounds_log().path.empty()) {
        append_rounds("ratio", ratios);
        append_rounds("ours_ns", ours_ns);
        append_rounds("theirs_ns", theirs_ns);
    }
}

// Registers a comparison under its table name, for `rounds` rounds.
inline benchmark::internal::Benchmark* register_comparison(const char* name, void (*function)(benchmark::State&),
                                                           int rounds) {
    return benchmark::RegisterBenchmark(name,
                                        [name, function](benchmark::State& state) {
                                            rounds_log().current = name;
                                            function(state);
                                        })
        ->Iterations(rounds);
}

// The number of rounds, from --rounds=N, and the rounds log, from
// --rounds-log=FILE, both before Google Benchmark's own flags.
inline int take_own_flags(int& argc, char** argv, int fallback) {
    int rounds = fallback;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--rounds=", 0) == 0) {
            rounds = std::stoi(argument.substr(9));
        } else if (argument.rfind("--rounds-log=", 0) == 0) {
            rounds_log().path = argument.substr(13);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return rounds;
}

}  // namespace potencia::bench
