// The process's heap policy, set once before main for every program of the tree (shell,
// daemons, tests, benchmarks). The Windows heap keeps freed pages committed for the next
// allocation; glibc by default hands a freed top of the heap back to the system beyond 128 KB
// and serves every block above 128 KB with its own mmap. A program that fetches 100,000 rows,
// lets them go and fetches again then faults some 20,000 fresh pages in per fetch. Here the
// heap keeps up to kKeepFreed of freed memory and serves blocks up to kOwnMapping from itself,
// and small blocks are not parked in fastbins: freeing a large result's array after its 100,000
// rows otherwise coalesces every parked block at once, a third of the time a freed result
// costs (docs/conventions.md, "Process-wide runtime settings").
#include <cstddef>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr std::size_t kMB = std::size_t(1) << 20;
// Freed memory kept for reuse at the top of the heap before the rest goes back.
constexpr std::size_t kKeepFreed = 256 * kMB;
// Blocks at least this large get a mapping of their own (and give it back when freed). glibc
// refuses more than 32 MB on 64-bit systems.
constexpr std::size_t kOwnMapping = 32 * kMB;

[[maybe_unused]] const bool kHeapPolicySet = [] {
#if defined(__GLIBC__)
    // Hints; a sanitizer's allocator ignores them. The per-thread cache still serves the
    // hot small sizes without fastbins.
    mallopt(M_TRIM_THRESHOLD, int(kKeepFreed));
    mallopt(M_MMAP_THRESHOLD, int(kOwnMapping));
    mallopt(M_MXFAST, 0);
#endif
    return true;
}();

} // namespace
