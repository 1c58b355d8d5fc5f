// A Windows program that writes through a null pointer at once: a crash for wine-run to end
// quickly, with Wine's line saying where, rather than leave waiting in a debugger.
#include <cstdint>

int main(int argc, char**) {
  // argc is 1: the address is 0, and the compiler cannot see it.
  volatile int* nowhere = reinterpret_cast<volatile int*>(static_cast<std::uintptr_t>(argc - 1));
  *nowhere = 1;
  return 0;
}
