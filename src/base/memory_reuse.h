// Keeping the memory of whole-file buffers for the next load or save, and
// filling it in large pages.
#pragma once

#include <cstddef>

namespace besedka {

// Makes the C library's allocator keep large freed blocks in the process
// and hand them out again, instead of returning them to the system and
// mapping fresh pages at the next request. Every load reads a whole file
// into a new buffer and every save writes one; on a large knowledge file
// (hundreds of MB) fresh pages cost one page fault each per 4 KB, which
// takes longer than the reading and writing themselves. The price: the
// process keeps the memory of its largest moment until it ends.
//
// Called once at the start of main, before any other thread exists. Does
// nothing where the C library has no such settings.
void KeepFreedMemoryForReuse();

// Asks for huge pages under a large buffer that is about to be filled (a
// whole file being read or kept): a fresh 4 KB page costs a fault, and
// hundreds of MB of them cost more than the reading. Only the 2 MB-aligned
// inside of the buffer is advised; small buffers are left alone. The advice
// changes nothing but the page size, and nothing where the system lacks it.
void PreferHugePages(void* data, std::size_t size);

}  // namespace besedka
