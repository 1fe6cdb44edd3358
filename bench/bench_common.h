// Pieces every benchmark repeats: a wall clock and the peak memory.
#pragma once

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

using Clock = std::chrono::steady_clock;

// Seconds since a point of the clock.
inline double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Peak resident memory of the process so far, in MB.
inline long peakMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// Ends the benchmark when a step it times against failed: a file routine's
// status (anything with an explicit bool and a message).
template <class Status>
void must(const Status& status, const char* step) {
    if (status) return;
    std::fprintf(stderr, "%s failed: %s\n", step, status.message.c_str());
    std::exit(1);
}

// Runs a peer's command line (output discarded): its seconds, or -1 when it
// fails.
inline double timeCommand(const std::string& cmd) {
    const auto t = Clock::now();
    const int rc = std::system((cmd + " > /dev/null 2>&1").c_str());
    return rc == 0 ? seconds(t) : -1;
}

// Runs a python peer with /usr/bin/python3 (where numpy is installed): the
// script and its arguments; its standard output and errors ("" when it
// could not start).
inline std::string runPython(const std::string& scriptAndArguments) {
    const std::string cmd = "/usr/bin/python3 " + scriptAndArguments + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "";
    std::string out;
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    return out;
}

}  // namespace bench
