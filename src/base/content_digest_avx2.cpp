// XXH3's update compiled for AVX2, which digests about 2.5 times as fast as
// the SSE2 form every x86-64 processor has; used where the processor has it.
// Nothing but the C header is included here, so no inline function of the
// standard library gets compiled for AVX2 and shared with code that runs
// everywhere.
#define XXH_INLINE_ALL
#include <xxhash.h>

extern "C" void BesedkaDigestUpdateAvx2(XXH3_state_t* state, const void* data, size_t size) {
  XXH3_128bits_update(state, data, size);
}
