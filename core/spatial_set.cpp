/*
 * Names to pick from: the raster's, else the vector's attributes 1..valn, else an empty list.
 */
#include "core/spatial_set.h"

namespace tv {

std::vector<std::string> SpatialSet::names() const {
    if (raster) return raster->valnames();
    std::vector<std::string> n;
    if (vector)
        for (int i = 1; i <= vector->valn(); ++i) n.push_back(vector->valname(i));
    return n;
}

}  // namespace tv
