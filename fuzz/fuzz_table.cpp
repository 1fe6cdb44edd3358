// libFuzzer target: the table file routines on arbitrary bytes.
#include "fuzz/fuzz_main.h"

TOVELARI_FUZZ_TARGET(tv::fuzz::TableOnce)
