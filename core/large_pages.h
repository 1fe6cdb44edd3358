// Large arrays filled right after they are sized (the readers' tables) are
// asked to be backed by large pages, so that their first writes take one page
// fault per 2 MB instead of one per 4 kB. Only advice: the contents and the
// results are the same either way.
#pragma once

#include <cstddef>

namespace tv {

// Advises the whole 2 MB pages inside [p, p + bytes); smaller ranges are
// left alone.
void AdviseLargePages(const void* p, std::size_t bytes);

}  // namespace tv
