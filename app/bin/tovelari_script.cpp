// tovelari-script [--seed N] [SCRIPT]: runs the windows headless from a script
// of user actions (standard input without SCRIPT).
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "app/script_driver.h"
#include "platform/random.h"

int main(int argc, char** argv) {
    std::string path;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--seed" && i + 1 < argc) {
            char* end = nullptr;
            unsigned long long s = std::strtoull(argv[++i], &end, 10);
            if (!end || *end) {
                std::cerr << "tovelari-script: --seed takes a whole number\n";
                return 2;
            }
            tv::SeedRandom(s);
        } else if (a == "--help" || a == "-h") {
            std::cout << "usage: tovelari-script [--seed N] [SCRIPT]\n";
            return 0;
        } else if (path.empty()) {
            path = a;
        } else {
            std::cerr << "usage: tovelari-script [--seed N] [SCRIPT]\n";
            return 2;
        }
    }
    std::ios::sync_with_stdio(false);
    if (path.empty() || path == "-") return tv::RunScript(std::cin, std::cout, std::cerr);
    std::ifstream in(path);
    if (!in) {
        std::cerr << "tovelari-script: cannot open " << path << "\n";
        return 2;
    }
    return tv::RunScript(in, std::cout, std::cerr);
}
