// What the processor offers beyond what the build assumes, asked once.
#pragma once

namespace tv {

// Whether the processor runs AVX instructions (the four-lane paths of the
// fitting tools).
inline bool HasAvx() {
#if defined(__x86_64__)
    static const bool avx = __builtin_cpu_supports("avx");
    return avx;
#else
    return false;
#endif
}

// Whether the processor runs AVX2 instructions (four-lane paths that need
// integer operations on the lanes as well).
inline bool HasAvx2() {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
#else
    return false;
#endif
}

}  // namespace tv
