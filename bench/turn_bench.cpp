// Speed of whole turns on knowledge files of 1,000 to 1,000,000 key lines on
// the real disk, against the floor: reading and durably writing the same
// files as many times as the turn does, as raw bytes. Turns: an answer from
// the first key line, an answer from the last key line, a learning turn.
// Goal: every turn within 3x its floor at every size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "base/line_store.h"
#include "engine/dialogue.h"
#include "engine/normalize.h"
#include "engine/random_source.h"
#include "generated_base.h"
#include "log/date_time_source.h"

namespace besedka {
namespace {

namespace fs = std::filesystem;

using bench::ReadRaw;
using bench::ReadRawInto;
using bench::WriteRaw;
using bench::Cp;

struct GeneratedBase {
  fs::path root;                 // the working folder, holding Base
  std::string words, w1, w2;     // the files as saved, Rich Text
  std::string first_input;       // found by the first key line
  std::string last_input;        // found only by the last key line
  std::string prev_reply;        // shown form of the last key, with a "?"
};

GeneratedBase Generate(int key_count) {
  const bench::BaseLines lines = bench::GenerateLines(key_count);
  GeneratedBase base;
  base.root = bench::MakeTemporaryFolder("besedka-bench");
  bench::BaseFiles files = bench::WriteBaseFolder(base.root, lines);
  base.words = std::move(files.words);
  base.w1 = std::move(files.w1);
  base.w2 = std::move(files.w2);
  base.first_input = lines.first_input;
  base.last_input = lines.last_input;
  base.prev_reply = lines.last_shown;
  return base;
}

std::map<int, GeneratedBase>& Bases() {
  static std::map<int, GeneratedBase> bases;
  return bases;
}

const GeneratedBase& BaseOfSize(int key_count) {
  auto it = Bases().find(key_count);
  if (it == Bases().end()) it = Bases().emplace(key_count, Generate(key_count)).first;
  return it->second;
}

// Untimed turns before the timed ones, as in a program that has been running:
// the allocator has grown its heap to the files' size.
constexpr int kWarmUpTurns = 3;

class BenchClock : public DateTimeSource {
 public:
  std::string ShortDate() override { return "13.12.2024"; }
  std::string LongTime() override { return "9:05:07"; }
};

// ---- The benchmarks --------------------------------------------------------

// An answer from the key line that the input finds: the first key line
// (the scan stops at once) or the last (every line is scanned first).
void LookupTurn(benchmark::State& state, bool last) {
  const GeneratedBase& base = BaseOfSize(static_cast<int>(state.range(0)));
  const std::string& input = last ? base.last_input : base.first_input;
  std::unique_ptr<FileSystem> files = MakeDiskFileSystem(base.root);
  std::unique_ptr<RandomSource> random = MakeClockRandomSource();
  BenchClock clock;
  Dialogue dialogue(*files, *random, clock);
  for (int warm_up = 0; warm_up < kWarmUpTurns; ++warm_up) {
    dialogue.NewDialogue();
    dialogue.Say(input);
  }
  for (auto _ : state) {
    dialogue.NewDialogue();  // else the same phrase would be a repeat
    const SayOutcome outcome = dialogue.Say(input);
    if (!outcome.completed) state.SkipWithError(outcome.error.c_str());
  }
  // Answered by the intended key line, and nothing learned: a turn that fell
  // through to the fallback would have learned from the second turn on.
  LineStore words(files.get());
  words.LoadFromFile("Base\\Words.Dat");
  const std::string& line = words.Get(last ? words.Count() - 1 : 1);
  if (ReadRaw(base.root / "Base" / "Words.Dat") != base.words ||
      line.rfind(CyrUpper(input) + "^", 0) != 0 ||
      (line.find("^" + dialogue.State().Reply + ";") == std::string::npos &&
       line.find(";" + dialogue.State().Reply + ";") == std::string::npos)) {
    state.SkipWithError("not answered by the intended key line");
  }
  state.counters["file_bytes"] = static_cast<double>(base.words.size());
}

void BM_LookupFirstTurn(benchmark::State& state) { LookupTurn(state, false); }
void BM_LookupLastTurn(benchmark::State& state) { LookupTurn(state, true); }

void BM_LearningTurn(benchmark::State& state) {
  const int key_count = static_cast<int>(state.range(0));
  const GeneratedBase& base = BaseOfSize(key_count);
  std::unique_ptr<FileSystem> files = MakeDiskFileSystem(base.root);
  std::unique_ptr<RandomSource> random = MakeClockRandomSource();
  BenchClock clock;
  Dialogue dialogue(*files, *random, clock);
  const fs::path folder = base.root / "Base";
  long counter = 0;
  auto prepare = [&] {
    dialogue.NewDialogue();
    dialogue.MutableState().PrevReply = base.prev_reply;
    dialogue.MutableState().PrevReplyUpper = base.prev_reply;
    return Cp("расскажи ещё что-нибудь про номер ") + std::to_string(++counter);
  };
  auto restore = [&] {
    WriteRaw(folder / "Words.Dat", base.words);
    WriteRaw(folder / "W1.Dat", base.w1);
  };

  for (int warm_up = 0; warm_up < kWarmUpTurns; ++warm_up) {
    const SayOutcome outcome = dialogue.Say(prepare());
    if (!outcome.completed) state.SkipWithError(outcome.error.c_str());
    if (warm_up == 0) {
      // The turn goes the whole way: a new key, and the reply recorded under
      // the last key, which moves behind it.
      LineStore words(files.get());
      words.LoadFromFile("Base\\Words.Dat");
      const std::string expected_last = CyrUpper(base.prev_reply) + "^";
      if (words.Count() != key_count + 2 ||
          words.Get(key_count + 1).rfind(expected_last, 0) != 0) {
        state.SkipWithError("the turn did not learn");
      }
    }
    restore();
  }

  for (auto _ : state) {
    state.PauseTiming();
    const std::string input = prepare();
    state.ResumeTiming();

    const SayOutcome outcome = dialogue.Say(input);

    state.PauseTiming();
    if (!outcome.completed) state.SkipWithError(outcome.error.c_str());
    restore();
    state.ResumeTiming();
  }
  state.counters["file_bytes"] = static_cast<double>(base.words.size());
}

// The floor reads into one buffer that keeps its capacity, as the working
// stores keep theirs: what is left is the copy out of the page cache.
void BM_FloorLookup(benchmark::State& state) {
  const GeneratedBase& base = BaseOfSize(static_cast<int>(state.range(0)));
  const fs::path words = base.root / "Base" / "Words.Dat";
  std::string buffer;
  for (int warm_up = 0; warm_up < kWarmUpTurns; ++warm_up) ReadRawInto(words, buffer);
  for (auto _ : state) {
    ReadRawInto(words, buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["file_bytes"] = static_cast<double>(base.words.size());
}

// A learning turn reads Words.Dat four times (lookup, learning, and after
// the new key twice), W2.Dat (the source list) and W1.Dat (the target) once,
// and writes W1.Dat once and Words.Dat twice.
void BM_FloorLearning(benchmark::State& state) {
  const GeneratedBase& base = BaseOfSize(static_cast<int>(state.range(0)));
  const fs::path folder = base.root / "Base";
  std::string words, list;
  auto floor = [&] {
    ReadRawInto(folder / "Words.Dat", words);
    ReadRawInto(folder / "W2.Dat", list);
    ReadRawInto(folder / "W1.Dat", list);
    WriteRaw(folder / "W1.Dat", base.w1);
    ReadRawInto(folder / "Words.Dat", words);
    WriteRaw(folder / "Words.Dat", base.words);
    ReadRawInto(folder / "Words.Dat", words);
    ReadRawInto(folder / "Words.Dat", words);
    WriteRaw(folder / "Words.Dat", base.words);
    benchmark::DoNotOptimize(words.data());
    benchmark::DoNotOptimize(list.data());
  };
  for (int warm_up = 0; warm_up < kWarmUpTurns; ++warm_up) floor();
  for (auto _ : state) floor();
  state.counters["file_bytes"] = static_cast<double>(base.words.size());
}

// Up to 100,000 key lines a turn takes milliseconds; at 1,000,000 it takes
// seconds, and a few turns say enough.
void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
}
void Million(benchmark::internal::Benchmark* b) {
  b->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
}

BENCHMARK(BM_LookupFirstTurn)->Apply(Sizes);
BENCHMARK(BM_LookupLastTurn)->Apply(Sizes);
BENCHMARK(BM_FloorLookup)->Apply(Sizes);
BENCHMARK(BM_LearningTurn)->Apply(Sizes);
BENCHMARK(BM_FloorLearning)->Apply(Sizes);
BENCHMARK(BM_LookupFirstTurn)->Apply(Million);
BENCHMARK(BM_LookupLastTurn)->Apply(Million);
BENCHMARK(BM_FloorLookup)->Apply(Million);
BENCHMARK(BM_LearningTurn)->Apply(Million);
BENCHMARK(BM_FloorLearning)->Apply(Million);

// Prints, after the usual table, each turn's time over its floor, in real
// time and in CPU time (the floor waits on the disk; a loaded machine
// stretches the real time of the turn's parsing more than the floor's).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        std::string key = run.run_name.function_name;
        key.append("/").append(run.run_name.args);
        times_[key] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const {
    struct Turn {
      const char* title;
      const char* name;
      const char* floor;
    };
    static constexpr Turn kTurns[] = {{"first key line", "BM_LookupFirstTurn", "BM_FloorLookup"},
                                      {"last key line", "BM_LookupLastTurn", "BM_FloorLookup"},
                                      {"learning", "BM_LearningTurn", "BM_FloorLearning"}};
    std::printf("\nturn / floor, ms (real time; cpu time in brackets)\n");
    std::printf("%-8s", "keys");
    for (const Turn& turn : kTurns) std::printf(" | %-36s", turn.title);
    std::printf("\n");
    for (int keys : {1000, 10000, 100000, 1000000}) {
      const std::string arg = "/" + std::to_string(keys);
      std::printf("%-8d", keys);
      for (const Turn& turn : kTurns) {
        const Times t = Get(turn.name + arg);
        const Times f = Get(turn.floor + arg);
        std::printf(" | %8.2f/%-8.2f=%5.2fx (%5.2fx)", t.real, f.real,
                    f.real > 0 ? t.real / f.real : 0.0, f.cpu > 0 ? t.cpu / f.cpu : 0.0);
      }
      std::printf("\n");
    }
  }

 private:
  struct Times {
    double real = 0, cpu = 0;
  };
  Times Get(const std::string& name) const {
    auto it = times_.find(name);
    return it == times_.end() ? Times{} : it->second;
  }
  std::map<std::string, Times> times_;
};

}  // namespace
}  // namespace besedka

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  besedka::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  for (auto& [size, base] : besedka::Bases()) {
    std::error_code error;
    std::filesystem::remove_all(base.root, error);
  }
  benchmark::Shutdown();
  return 0;
}
