// The dialogue table: each case in tests/golden/cases is what is typed
// (.in), the exact standard output (.out), standard error (.err, LF line
// ends) and the exit status (.status). golden/check.sh runs it through the
// built program on every target; the suites here run it in process and
// through pipes.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace potencia::testing {

struct GoldenCase {
    std::string name;
    std::string typed;
    std::string output;
    std::string error;
    int status;
};

inline std::string file_text(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline std::vector<GoldenCase> golden_cases() {
    std::vector<GoldenCase> cases;
    for (const auto& entry : std::filesystem::directory_iterator(POTENCIA_GOLDEN_CASES)) {
        const std::filesystem::path& in = entry.path();
        if (in.extension() != ".in") continue;
        std::filesystem::path base = in;
        base.replace_extension();
        const auto with = [&](const char* extension) { return std::filesystem::path(base.string() + extension); };
        cases.push_back({base.filename().string(), file_text(in), file_text(with(".out")), file_text(with(".err")),
                         std::stoi(file_text(with(".status")))});
    }
    std::sort(cases.begin(), cases.end(), [](const GoldenCase& a, const GoldenCase& b) { return a.name < b.name; });
    return cases;
}

}  // namespace potencia::testing
