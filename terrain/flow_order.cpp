/*
 * Builds one upstream-to-downstream order over a routing's flowing cells and still-water areas by
 * Kahn's algorithm. In-degrees are counted over every move first, and a bad move refuses the
 * routing; nodes without inflow seed the order, and each node is appended when its last inflow is
 * taken.
 */
#include "terrain/flow_order.h"

#include <cmath>

namespace tv {

// Values that the single pass may carry: finite and >= 0 on the interior.
bool NonNegativeInside(const std::vector<double>& v, const std::vector<char>& inside) {
    // NaN fails the >= 0 test and infinities fail isfinite, so either on an interior cell refuses
    // the values; cells outside the interior are not looked at.
    for (std::size_t i = 0; i < v.size(); ++i)
        if (inside[i] && !(v[i] >= 0 && std::isfinite(v[i]))) return false;
    return true;
}

FlowOrder::FlowOrder(const FlowRouting& fr) : fr_(fr), n_(fr.still.size()) {
    // Node n_ + a stands for area a, numbered from 1, so slot n_ itself stays unused.
    const std::size_t nodes = n_ + static_cast<std::size_t>(fr.areas) + 1;
    std::vector<int> indeg(nodes, 0);
    std::size_t real = 0;
    bool usable = true;
    auto count = [&](const FlowMove& m) {
        if (!(m.f >= 0) || !std::isfinite(m.f) ||
            (m.to >= 0 && (static_cast<std::size_t>(m.to) >= n_ || fr.still[static_cast<std::size_t>(m.to)] > 0)) ||
            (m.to < 0 && -static_cast<long long>(m.to) > fr.areas)) {
            usable = false;
            return;
        }
        ++indeg[node(m.to)];
    };
    for (std::size_t x = 0; x < n_ && usable; ++x) {
        if (fr.still[x] > 0) continue;
        ++real;
        for (std::size_t k = fr.fromStart[x]; k < fr.fromStart[x + 1]; ++k) count(fr.moves[k]);
    }
    for (int a = 1; a <= fr.areas && usable; ++a) {
        ++real;
        for (std::size_t k = fr.areaStart[static_cast<std::size_t>(a)];
             k < fr.areaStart[static_cast<std::size_t>(a) + 1]; ++k)
            count(fr.areaMoves[k]);
    }
    if (!usable) return;
    order_.reserve(real);
    for (std::size_t x = 0; x < n_; ++x)
        if (fr.still[x] <= 0 && indeg[x] == 0) order_.push_back(static_cast<int>(x));
    for (int a = 1; a <= fr.areas; ++a)
        if (indeg[n_ + static_cast<std::size_t>(a)] == 0) order_.push_back(-a);
    for (std::size_t i = 0; i < order_.size(); ++i)
        forEachOut(order_[i], [&](const FlowMove& m) {
            if (--indeg[node(m.to)] == 0) order_.push_back(m.to);
        });
    // Fewer nodes than real means some node never lost its last inflow, as on a cycle; the emptied
    // order makes usable() false.
    if (order_.size() != real) order_.clear();
}

}  // namespace tv
