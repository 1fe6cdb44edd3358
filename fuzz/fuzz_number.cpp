// libFuzzer target: the number texts written and read back.
#include "fuzz/fuzz_main.h"
#include "fuzz/number_harness.h"

TOVELARI_FUZZ_TARGET(tv::fuzz::NumberOnce)
