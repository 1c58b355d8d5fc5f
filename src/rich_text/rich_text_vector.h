// Runs of Rich Text read sixteen bytes at a time with the processor's
// vector instructions, where it has them.
#pragma once

#include <cstddef>

namespace besedka::rich_text {

// True when this build reads runs of text sixteen bytes at a time (SSE2,
// with SSSE3 where the processor has it); elsewhere ReadVectorTextRun reads
// nothing.
bool HasVectorTextRuns();

// The fewest bytes from p to end with which ReadVectorTextRun reads anything.
constexpr std::size_t kVectorRunMinimum = 19;

// Where a vector run stopped reading and writing.
struct VectorRunEnd {
  const unsigned char* in;
  char* out;
};

// Reads text from p as the token reader takes it, sixteen bytes at a time:
// bytes that stand for characters of their own, raw line breaks, and \'hh
// escapes with two hex digits whose byte is neither CR nor LF. Each
// character goes to out as decode gives it (identity: decode changes no
// byte, which allows a faster copy). Stops before anything else (a brace,
// another control word or symbol, a bad escape, the escape of a line break),
// or once fewer than 16 bytes are left before limit or fewer than
// kVectorRunMinimum before end; limit is at most end. Needs room at out for
// limit - p bytes. Gives where it stopped, which an escape begun before
// limit may carry up to 3 bytes past it, never past end, and the end of
// what it wrote.
VectorRunEnd ReadVectorTextRun(const unsigned char* p, const unsigned char* limit,
                               const unsigned char* end, const char* decode, bool identity,
                               char* out);

}  // namespace besedka::rich_text
