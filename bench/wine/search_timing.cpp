// Search as you type under Wine, as bench/search_bench.cpp measures it on
// Linux, timed here with the standard clock since Google Benchmark has no
// Windows build: a knowledge file of 1,000,000 generated key lines, and one
// search for each text typed on the way to a word. Prints, for each word,
// the median of seven typings in milliseconds, as NAME_ms=VALUE lines
// (scripts/bench-wine's form): "крокодил", in no line (absent_word),
// "собакой", in one in twenty (known_word), and "к" alone (first_letter).
//
//   search_timing.exe [KEYS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "generated_base.h"
#include "knowledge/knowledge_search.h"
#include "window/correction_model.h"

namespace {

double MedianTypingMs(const besedka::FoldedKnowledge& folded,
                      const std::vector<std::string>& lines, const char* utf8_word) {
  const std::string word = besedka::bench::Cp(utf8_word);
  std::vector<double> times;
  for (int run = 0; run < 7; ++run) {
    const auto start = std::chrono::steady_clock::now();
    std::size_t found = 0;
    for (std::size_t size = 1; size <= word.size(); ++size) {
      found += folded.Find(lines, word.substr(0, size), besedka::CorrectionModel::kMostKeysShown)
                   .keys.size();
    }
    const auto end = std::chrono::steady_clock::now();
    if (found == static_cast<std::size_t>(-1)) std::puts("");  // keeps the work
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int keys = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const std::vector<std::string> lines = besedka::bench::GenerateLines(keys).words;
  besedka::FoldedKnowledge folded;
  folded.Reset(lines);
  const struct {
    const char* name;
    const char* word;
  } kWords[] = {{"absent_word", "крокодил"}, {"known_word", "собакой"}, {"first_letter", "к"}};
  for (const auto& typed : kWords) {
    std::printf("search_%s_ms=%.1f\n", typed.name, MedianTypingMs(folded, lines, typed.word));
  }
  return 0;
}
