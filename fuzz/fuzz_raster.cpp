// libFuzzer target: the raster file routines on arbitrary bytes.
#include "fuzz/fuzz_main.h"

TOVELARI_FUZZ_TARGET(tv::fuzz::RasterOnce)
