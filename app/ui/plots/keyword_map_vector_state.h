#pragma once

// Some library code (the first shaping of a text in a script not seen before, for one)
// returns with the upper halves of the wide vector registers still in use. Until they are
// cleared, every plain SSE instruction of the process waits on them, and the map's double
// arithmetic runs at about 60 % of its speed. Clearing them costs a few cycles. Code built
// for AVX keeps its own values in those halves and clears them itself.

namespace quorvel {

inline void clearUpperVectorHalves()
{
#if (defined(__x86_64__) || defined(__i386__)) && !defined(__AVX__)
    static const bool available = __builtin_cpu_supports("avx");
    if (available)
        asm volatile("vzeroupper");
#endif
}

} // namespace quorvel
