// The uniform numbers of a statistics run: the process-wide generator, or,
// in the tests, a scripted sequence that is repeated from its start when it
// runs out.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/random.h"

namespace tv {

class UniformSource {
public:
    UniformSource() = default;
    explicit UniformSource(std::vector<double> scripted) : scripted_(std::move(scripted)) {}
    // The next number in [0, 1).
    double operator()() {
        if (scripted_.empty()) return Rnd();
        double r = scripted_[next_];
        next_ = (next_ + 1) % scripted_.size();
        return r;
    }

    // True when the numbers come from the process-wide generator, so that a
    // caller may take many at once with RndFill.
    bool processWide() const { return scripted_.empty(); }

private:
    std::vector<double> scripted_;
    std::size_t next_ = 0;
};

}  // namespace tv
