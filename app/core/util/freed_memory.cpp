#include "app/core/util/freed_memory.h"

#include <cstdlib> // names the C library: __GLIBC__

// Under a sanitizer its own allocator stands in for glibc's, whose arenas are then never
// set up: the first trim sets them up, and marks them so before it is done, so a trim on
// another thread at that moment walks bins not yet made.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define QUORVEL_TRIMS_GLIBC_ARENAS 1
#include <malloc.h>
#endif

namespace quorvel {

void giveFreedMemoryBack()
{
#ifdef QUORVEL_TRIMS_GLIBC_ARENAS
    malloc_trim(0);
#endif
}

} // namespace quorvel
