// Keeping the memory of large buffers for the next load or save.
#pragma once

namespace besedka {

// Makes the C library's allocator keep large freed blocks in the process
// and hand them out again, instead of returning them to the system and
// mapping fresh pages at the next request. A turn on a large knowledge file
// (hundreds of MB) builds and drops its lines again and again; fresh pages
// cost one page fault each per 4 KB, which takes longer than the reading
// and writing themselves. The price: the process keeps the memory of its
// largest moment until it ends.
//
// Called once at the start of main, before any other thread exists. Does
// nothing where the C library has no such settings.
void KeepFreedMemoryForReuse();

}  // namespace besedka
