// Finding as the person types in "Найти и исправить", on a knowledge file of
// 1,000,000 key lines: one search for each text typed on the way to a word,
// as the window's search field gives them one keystroke at a time.
// Goal: the whole word typed within 100 ms, so that the matches follow the
// keys with no lag a person sees.
//
//   search_bench [--keys=N] [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "generated_base.h"
#include "knowledge/knowledge_search.h"
#include "window/correction_model.h"

namespace besedka {
namespace {

int g_keys = 1000000;

struct Corpus {
  std::vector<std::string> lines;
  FoldedKnowledge folded;
};

const Corpus& TheCorpus() {
  static const Corpus corpus = [] {
    Corpus made;
    made.lines = bench::GenerateLines(g_keys).words;
    made.folded.Reset(made.lines);
    return made;
  }();
  return corpus;
}

// Every text on the way to word, one letter more each time.
std::vector<std::string> Typed(std::string_view utf8_word) {
  const std::string word = bench::Cp(utf8_word);
  std::vector<std::string> typed;
  for (std::size_t size = 1; size <= word.size(); ++size) typed.push_back(word.substr(0, size));
  return typed;
}

void TypeWord(benchmark::State& state, std::string_view word) {
  const Corpus& corpus = TheCorpus();
  const std::vector<std::string> typed = Typed(word);
  for (auto _ : state) {
    for (const std::string& text : typed) {
      benchmark::DoNotOptimize(
          corpus.folded.Find(corpus.lines, text, CorrectionModel::kMostKeysShown));
    }
  }
  state.counters["keystrokes"] = static_cast<double>(typed.size());
}

// A word the knowledge does not hold: its first letters are in most lines.
void BM_TypeAbsentWord(benchmark::State& state) { TypeWord(state, "крокодил"); }
// A word some of its lines hold.
void BM_TypeKnownWord(benchmark::State& state) { TypeWord(state, "собакой"); }
// The first keystroke alone, the one that matches most.
void BM_FirstLetter(benchmark::State& state) { TypeWord(state, "к"); }

BENCHMARK(BM_TypeAbsentWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeKnownWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstLetter)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace besedka

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--keys=", 7) == 0) besedka::g_keys = std::atoi(argv[i] + 7);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
