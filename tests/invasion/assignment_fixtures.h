// Presence tables written out in the tests of the assignment methods.
#pragma once

#include <vector>

#include "invasion/assignment_model.h"

namespace tv::testdata {

// n individuals over p places: q row by row, weights 1 unless given.
inline PresenceTable Table(int n, int p, std::vector<double> q, std::vector<double> w = {}) {
    PresenceTable t;
    t.individuals = n;
    t.places = p;
    t.q = std::move(q);
    t.w = w.empty() ? std::vector<double>(static_cast<std::size_t>(n), 1.0) : std::move(w);
    return t;
}

}  // namespace tv::testdata
