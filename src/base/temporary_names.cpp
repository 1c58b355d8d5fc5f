// The names of temporary files and of the lock file in the folder Base.
#include "base/temporary_names.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <random>

namespace besedka {
namespace {

// The letters of the random part of a temporary file's name.
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kRandomPartLength = 6;
constexpr std::string_view kTemporarySuffix = ".tmp";

// Seeded from the system's randomness and the clock, so that two processes
// started together do not share a sequence even where the randomness is weak.
std::mt19937& Random() {
  thread_local std::mt19937 random([] {
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    std::seed_seq seed{std::random_device{}(), static_cast<std::uint32_t>(now),
                       static_cast<std::uint32_t>(static_cast<std::uint64_t>(now) >> 32)};
    return std::mt19937(seed);
  }());
  return random;
}

}  // namespace

std::string TemporaryName(std::string_view target_name) {
  std::uniform_int_distribution<int> pick(0, sizeof(kLetters) - 2);
  std::string name(1, '.');
  name.append(target_name.substr(0, 200)).append(1, '.');
  for (std::size_t i = 0; i < kRandomPartLength; ++i) name += kLetters[pick(Random())];
  return name.append(kTemporarySuffix);
}

bool IsTemporaryName(std::string_view name) {
  constexpr std::size_t kTail = 1 + kRandomPartLength + kTemporarySuffix.size();
  if (name.size() < 2 + kTail || name.front() != '.') return false;
  if (!name.ends_with(kTemporarySuffix)) return false;
  const std::string_view random_part =
      name.substr(name.size() - kTemporarySuffix.size() - kRandomPartLength,
                  kRandomPartLength);
  return name[name.size() - kTail] == '.' &&
         random_part.find_first_not_of(kLetters) == std::string_view::npos;
}

}  // namespace besedka
