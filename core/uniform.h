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

private:
    std::vector<double> scripted_;
    std::size_t next_ = 0;
};

}  // namespace tv
