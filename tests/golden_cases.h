// The dialogue table: each case in tests/golden/cases is what is typed
// (.in), the exact standard output (.out), standard error (.err, LF line
// ends) and the exit status (.status). golden/check.sh runs it through the
// built program on every target; the suites here run it in process and
// through pipes.
#pragma once

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// WASI's C++ library has no std::filesystem; its C library lists a
// directory as POSIX does.
#if defined(__wasi__)
#include <dirent.h>
#else
#include <filesystem>
#endif

namespace potencia::testing {

struct GoldenCase {
    std::string name;
    std::string typed;
    std::string output;
    std::string error;
    int status;
};

inline std::string file_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The names of the files in `directory`.
inline std::vector<std::string> file_names(const char* directory) {
    std::vector<std::string> names;
#if defined(__wasi__)
    if (DIR* listing = opendir(directory)) {
        while (const dirent* entry = readdir(listing)) names.emplace_back(entry->d_name);
        closedir(listing);
    }
#else
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
#endif
    return names;
}

inline std::vector<GoldenCase> golden_cases() {
    std::vector<GoldenCase> cases;
    const std::string directory = std::string(POTENCIA_GOLDEN_CASES) + "/";
    for (const std::string& file : file_names(POTENCIA_GOLDEN_CASES)) {
        if (file.size() < 3 || file.compare(file.size() - 3, 3, ".in") != 0) continue;
        const std::string name = file.substr(0, file.size() - 3);
        const auto text = [&](const char* extension) { return file_text(directory + name + extension); };
        cases.push_back({name, text(".in"), text(".out"), text(".err"), std::stoi(text(".status"))});
    }
    std::sort(cases.begin(), cases.end(), [](const GoldenCase& a, const GoldenCase& b) { return a.name < b.name; });
    return cases;
}

}  // namespace potencia::testing
