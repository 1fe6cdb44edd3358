// tovelari-script [--seed N] [--date MM-DD-YYYY] [SCRIPT]: runs the windows
// headless from a script of user actions (standard input without SCRIPT).
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "app/script_driver.h"
#include "core/file_common.h"
#include "platform/random.h"
#include "platform/today.h"

namespace {

// Two digits, "-", two digits, "-", four digits.
bool ValidDay(const std::string& day) {
    // Only the layout is checked, not the calendar: "13-45-2020" passes.
    if (day.size() != 10 || day[2] != '-' || day[5] != '-') return false;
    for (std::size_t i = 0; i < day.size(); ++i)
        if (i != 2 && i != 5 && (day[i] < '0' || day[i] > '9')) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string path;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // The value is taken only when another argument follows.
        if (a == "--seed" && i + 1 < argc) {
            char* end = nullptr;
            unsigned long long s = std::strtoull(argv[++i], &end, 10);
            // Any character left after the digits, as in "12x", rejects the seed with exit code 2.
            if (!end || *end) {
                std::cerr << "tovelari-script: --seed takes a whole number\n";
                return 2;
            }
            tv::SeedRandom(s);
        } else if (a == "--date" && i + 1 < argc) {
            const std::string day = argv[++i];
            if (!ValidDay(day)) {
                std::cerr << "tovelari-script: --date takes MM-DD-YYYY\n";
                return 2;
            }
            tv::FixToday(day);
        } else if (a == "--help" || a == "-h") {
            std::cout << "usage: tovelari-script [--seed N] [--date MM-DD-YYYY] [SCRIPT]\n";
            return 0;
        } else if (path.empty()) {
            path = a;
        } else {
            std::cerr << "usage: tovelari-script [--seed N] [--date MM-DD-YYYY] [SCRIPT]\n";
            return 2;
        }
    }
    // Unsyncs the C++ streams from C stdio, so they buffer on their own while long scripts are
    // read line by line.
    std::ios::sync_with_stdio(false);
    int rc = 0;
    // "-" reads the script from standard input, the same as giving no script.
    if (path.empty() || path == "-") {
        rc = tv::RunScript(std::cin, std::cout, std::cerr);
    } else {
        std::ifstream in(path);
        if (!in) {
            std::cerr << "tovelari-script: cannot open " << path << "\n";
            return 2;
        }
        rc = tv::RunScript(in, std::cout, std::cerr);
    }
    // The program has ended: its work files are recorded for the next run.
    tv::EndWorkFiles();
    // The exit code is RunScript's: 0, or 2 after a script error; option errors also exit with 2.
    return rc;
}
