#include "core/figure_copies.h"

namespace tv {

std::vector<std::string> CopiedHeader(const VectorData& in, std::vector<std::string> attributes, int maxline) {
    std::vector<std::string> h = std::move(attributes);
    const std::vector<std::string>& names = in.valnames();
    const std::vector<std::string> standard = VectorData::StandardHeader({}, maxline);
    for (int i = 0; i < maxline; ++i) {
        const std::size_t from = static_cast<std::size_t>(in.valn() + i);
        h.push_back(from < names.size() ? names[from] : standard[static_cast<std::size_t>(i)]);
    }
    return h;
}

double FigureCopyBytes(const VectorData& d, int j, int valn) {
    // Cells of 8 bytes (values, type, name, roles), node pairs of 16, part
    // and figure offsets of 8, and the arena bytes of a long name.
    double b = 8.0 * valn + 16 + 8 + static_cast<double>(d.objname(j).size()) + 8;
    for (int i = 1; i <= d.noden(j); ++i) b += 16 + 16.0 * d.Polygonnode(j, i);
    return b;
}

}  // namespace tv
