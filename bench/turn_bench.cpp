// Speed of whole turns on knowledge files of 1,000 to 1,000,000 key lines on
// the real disk, against the floor timed beside each turn: reading and
// durably writing the same files as many times as the turn does, as raw
// bytes. Turns: an answer from the first key line, an answer from the last
// key line, a learning turn. Goal: every turn within 3x its floor at every
// size.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/file_system.h"
#include "base/journaled_file_system.h"
#include "app/memory_reuse.h"
#include "base/line_store.h"
#include "engine/dialogue.h"
#include "engine/normalize.h"
#include "engine/phrase_base_store.h"
#include "engine/random_source.h"
#include "fixed_date_time.h"
#include "generated_base.h"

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

// Files just written have unsettled stamps, which the working stores check
// by reading them; a program's base has mostly been at rest for longer.
void WaitUntilSettled() {
  std::this_thread::sleep_for(std::chrono::nanoseconds(FileSystem::kSettledAfter) +
                              std::chrono::milliseconds(500));
}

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
  WaitUntilSettled();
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

// ---- Timing a turn beside its floor ----------------------------------------

// Each iteration times one turn and, right after it, one run of its floor,
// so that both meet the same disk and the same load on a shared machine;
// every other iteration the floor goes first. The benchmark's own time is
// the turn's (manual time); the floor's and the ratios are counters.
class PairTimer {
 public:
  struct Span {
    double real = 0, cpu = 0;
  };

  template <typename Work>
  static Span Time(Work&& work) {
    const auto real_start = std::chrono::steady_clock::now();
    const double cpu_start = ThreadCpuSeconds();
    work();
    const double cpu = ThreadCpuSeconds() - cpu_start;
    const std::chrono::duration<double> real = std::chrono::steady_clock::now() - real_start;
    return {real.count(), cpu};
  }

  void Add(const Span& turn, const Span& floor) {
    AddTurn(turn);
    AddFloor(floor);
  }
  // For a turn far shorter than its floor, timed beside only some of them.
  void AddTurn(const Span& turn) {
    turn_.real += turn.real;
    turn_.cpu += turn.cpu;
    ++count_;
  }
  void AddFloor(const Span& floor) {
    floor_.real += floor.real;
    floor_.cpu += floor.cpu;
    ++floor_count_;
  }

  void Report(benchmark::State& state, std::size_t file_bytes) const {
    if (count_ == 0) return;
    const double turn_real = turn_.real / count_, turn_cpu = turn_.cpu / count_;
    const double floor_real = floor_count_ > 0 ? floor_.real / floor_count_ : 0;
    const double floor_cpu = floor_count_ > 0 ? floor_.cpu / floor_count_ : 0;
    state.counters["turn_ms"] = 1e3 * turn_real;
    state.counters["turn_cpu_ms"] = 1e3 * turn_cpu;
    state.counters["floor_ms"] = 1e3 * floor_real;
    state.counters["floor_cpu_ms"] = 1e3 * floor_cpu;
    state.counters["ratio"] = floor_real > 0 ? turn_real / floor_real : 0;
    state.counters["cpu_ratio"] = floor_cpu > 0 ? turn_cpu / floor_cpu : 0;
    state.counters["file_bytes"] = static_cast<double>(file_bytes);
  }

 private:
  static double ThreadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
  }

  Span turn_, floor_;
  int count_ = 0, floor_count_ = 0;
};

// ---- The benchmarks --------------------------------------------------------

// Times answers, each after a new dialogue (else the same phrase would be a
// repeat). An answer through the key index takes microseconds at any size,
// and its floor, a read of the whole file, up to tens of milliseconds: the
// floor is timed beside every 64th answer only, before or after it in turn.
template <typename Turn, typename Floor>
void TimeLookups(benchmark::State& state, Dialogue& dialogue, Turn& turn, Floor& floor,
                 PairTimer& timer) {
  constexpr int kAnswersPerFloor = 64;
  int answers = 0;
  for (auto _ : state) {
    dialogue.NewDialogue();
    const bool with_floor = answers % kAnswersPerFloor == 0;
    const bool floor_first = answers % (2 * kAnswersPerFloor) == 0;
    if (with_floor && floor_first) timer.AddFloor(PairTimer::Time(floor));
    const PairTimer::Span turn_span = PairTimer::Time(turn);
    if (with_floor && !floor_first) timer.AddFloor(PairTimer::Time(floor));
    ++answers;
    state.SetIterationTime(turn_span.real);
    timer.AddTurn(turn_span);
  }
}

// An answer from the key line that the input finds: the first key line
// (the scan stops at once) or the last (every line is scanned first). The
// floor is one read of the knowledge file into a buffer that keeps its
// capacity, as the working stores keep theirs: the copy out of the page
// cache.
void LookupTurn(benchmark::State& state, bool last) {
  const GeneratedBase& base = BaseOfSize(static_cast<int>(state.range(0)));
  const std::string& input = last ? base.last_input : base.first_input;
  std::unique_ptr<FileSystem> files = MakeDiskFileSystem(base.root);
  std::unique_ptr<RandomSource> random = MakeClockRandomSource();
  test_support::FixedDateTime clock;
  Dialogue dialogue(*files, *random, clock);
  const fs::path words = base.root / "Base" / "Words.Dat";
  std::string buffer;
  auto turn = [&] {
    const SayOutcome outcome = dialogue.Say(input);
    if (!outcome.completed) state.SkipWithError(outcome.error.c_str());
  };
  auto floor = [&] {
    ReadRawInto(words, buffer);
    benchmark::DoNotOptimize(buffer.data());
  };
  for (int warm_up = 0; warm_up < kWarmUpTurns; ++warm_up) {
    dialogue.NewDialogue();
    turn();
    floor();
  }
  PairTimer timer;
  TimeLookups(state, dialogue, turn, floor, timer);
  // Answered by the intended key line, and nothing learned: a turn that fell
  // through to the fallback would have learned from the second turn on.
  LineStore store(files.get());
  store.LoadFromFile("Base\\Words.Dat");
  const std::string& line = store.Get(last ? store.Count() - 1 : 1);
  if (ReadRaw(words) != base.words || line.rfind(CyrUpper(input) + "^", 0) != 0 ||
      (line.find("^" + dialogue.State().reply + ";") == std::string::npos &&
       line.find(";" + dialogue.State().reply + ";") == std::string::npos)) {
    state.SkipWithError("not answered by the intended key line");
  }
  timer.Report(state, base.words.size());
}

void BM_LookupFirstTurn(benchmark::State& state) { LookupTurn(state, false); }

// The baseline of a lookup at any size: an answer from the first key of the
// starter base, the one a fresh installation has. The floor is that of the
// other lookups: a read of its knowledge file.
// The copy of the starter base, made on first use; removed at the end with
// the generated ones.
fs::path& StarterRoot() {
  static fs::path root;
  return root;
}

void BM_StarterLookupTurn(benchmark::State& state) {
  fs::path& root = StarterRoot();
  if (root.empty()) {
    root = bench::MakeTemporaryFolder("besedka-bench-starter");
    fs::copy(fs::path(BESEDKA_SOURCE_DIR) / "data" / "Base", root / "Base");
    WaitUntilSettled();
  }
  std::unique_ptr<FileSystem> files = MakeDiskFileSystem(root);
  LineStore words(files.get());
  words.LoadFromFile("Base\\Words.Dat");
  const std::string& first = words.Get(1);
  const std::string input = bench::Lowercase(first.substr(0, first.find('^')));
  std::unique_ptr<RandomSource> random = MakeClockRandomSource();
  test_support::FixedDateTime clock;
  Dialogue dialogue(*files, *random, clock);
  std::string buffer;
  auto turn = [&] {
    const SayOutcome outcome = dialogue.Say(input);
    if (!outcome.completed) state.SkipWithError(outcome.error.c_str());
  };
  auto floor = [&] {
    ReadRawInto(root / "Base" / "Words.Dat", buffer);
    benchmark::DoNotOptimize(buffer.data());
  };
  for (int warm_up = 0; warm_up < kWarmUpTurns; ++warm_up) {
    dialogue.NewDialogue();
    turn();
  }
  PairTimer timer;
  TimeLookups(state, dialogue, turn, floor, timer);
  if (dialogue.State().reply.empty() || first.find(dialogue.State().reply) == std::string::npos) {
    state.SkipWithError("not answered by the starter key");
  }
  timer.Report(state, buffer.size());
}

// The key index's memory against the decoded knowledge's: the bytes of the
// lines and what each string costs beside them.
void BM_KeyIndexMemory(benchmark::State& state) {
  const GeneratedBase& base = BaseOfSize(static_cast<int>(state.range(0)));
  std::unique_ptr<FileSystem> files = MakeDiskFileSystem(base.root);
  PhraseBaseStore store(*files);
  store.LoadFromFile("Base\\Words.Dat");
  std::size_t index_bytes = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    store.Raw();  // the index is made anew
    index_bytes = store.MakeKeys().MemoryBytes();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(spent.count());
  }
  std::size_t knowledge_bytes = store.Lines().capacity() * sizeof(std::string);
  for (const std::string& line : store.Lines()) {
    if (line.capacity() > std::string().capacity()) knowledge_bytes += line.capacity() + 1;
  }
  state.counters["index_mb"] = static_cast<double>(index_bytes) / 1e6;
  state.counters["knowledge_mb"] = static_cast<double>(knowledge_bytes) / 1e6;
  state.counters["ratio"] = static_cast<double>(index_bytes) / static_cast<double>(knowledge_bytes);
}
void BM_LookupLastTurn(benchmark::State& state) { LookupTurn(state, true); }

// Times every turn beside its floor, the floor first on every other turn so
// that neither always finds the caches as the other left them; prepare and
// after_turn run untimed, before and after the turn.
template <typename Prepare, typename Turn, typename AfterTurn, typename Floor>
PairTimer TimeBesideFloor(benchmark::State& state, Prepare& prepare, Turn& turn,
                          AfterTurn&& after_turn, Floor& floor) {
  PairTimer timer;
  bool floor_first = false;
  for (auto _ : state) {
    prepare();
    PairTimer::Span floor_span;
    if (floor_first) floor_span = PairTimer::Time(floor);
    const PairTimer::Span turn_span = PairTimer::Time(turn);
    after_turn();
    if (!floor_first) floor_span = PairTimer::Time(floor);
    floor_first = !floor_first;
    state.SetIterationTime(turn_span.real);
    timer.Add(turn_span, floor_span);
  }
  return timer;
}

// A learning turn: the phrase is filed into W1 (the previous reply asked a
// question), becomes a new key, and is recorded under the last key line,
// which moves to the end. Its floor: Words.Dat read four times (lookup,
// learning, and after the new key twice), W2.Dat (the source list) and
// W1.Dat (the target) once; W1.Dat written once and Words.Dat twice, each
// write synced as the program's durable replace syncs it.
void BM_LearningTurn(benchmark::State& state) {
  const int key_count = static_cast<int>(state.range(0));
  const GeneratedBase& base = BaseOfSize(key_count);
  std::unique_ptr<FileSystem> files = MakeDiskFileSystem(base.root);
  std::unique_ptr<RandomSource> random = MakeClockRandomSource();
  test_support::FixedDateTime clock;
  Dialogue dialogue(*files, *random, clock);
  const fs::path folder = base.root / "Base";
  long counter = 0;
  std::string input;
  auto prepare = [&] {
    dialogue.NewDialogue();
    dialogue.MutableState().prev_reply = base.prev_reply;
    input = Cp("расскажи ещё что-нибудь про номер ") + std::to_string(++counter);
  };
  auto restore = [&] {
    WriteRaw(folder / "Words.Dat", base.words);
    WriteRaw(folder / "W1.Dat", base.w1);
  };
  auto turn = [&] {
    const SayOutcome outcome = dialogue.Say(input);
    if (!outcome.completed) state.SkipWithError(outcome.error.c_str());
  };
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

  for (int warm_up = 0; warm_up < kWarmUpTurns; ++warm_up) {
    prepare();
    turn();
    if (warm_up == 0) {
      // The turn goes the whole way: a new key, and the reply recorded under
      // the last key, which moves behind it.
      LineStore store(files.get());
      store.LoadFromFile("Base\\Words.Dat");
      const std::string expected_last = CyrUpper(base.prev_reply) + "^";
      if (store.Count() != key_count + 2 ||
          store.Get(key_count + 1).rfind(expected_last, 0) != 0) {
        state.SkipWithError("the turn did not learn");
      }
    }
    restore();
    floor();
  }

  TimeBesideFloor(state, prepare, turn, restore, floor).Report(state, base.words.size());
}

// A learning turn over the base kept with the journal, as every program now
// keeps it: the same turn as above, made durable by one append to the
// journal and one sync. Its floor: one append of the same number of bytes to
// a file of its own, and one fdatasync. Goal: within 5x the floor at every
// size. Turns follow each other without a fold, as in a conversation.
void JournaledLearningTurn(benchmark::State& state, bool early_key);
void BM_JournaledLearningTurn(benchmark::State& state) { JournaledLearningTurn(state, false); }
// The same, with the reply recorded under a key near the start of the file
// (each turn the next of the keys as generated), whose line moves past all
// the others: the most a move costs.
void BM_JournaledLearningTurnEarlyKey(benchmark::State& state) {
  JournaledLearningTurn(state, true);
}

void JournaledLearningTurn(benchmark::State& state, bool early_key) {
  const int key_count = static_cast<int>(state.range(0));
  const GeneratedBase& base = BaseOfSize(key_count);
  WriteRaw(base.root / "Base" / "Words.Dat", base.words);
  WriteRaw(base.root / "Base" / "W1.Dat", base.w1);
  WaitUntilSettled();
  std::unique_ptr<FileSystem> disk = MakeDiskFileSystem(base.root);
  JournaledFileSystem files(*disk);
  std::unique_ptr<RandomSource> random = MakeClockRandomSource();
  test_support::FixedDateTime clock;
  Dialogue dialogue(files, *random, clock);
  const fs::path journal = base.root / "Base" / ".besedka.journal";
  const fs::path floor_file = base.root / "floor.bin";
  std::vector<std::string> early_keys;
  if (early_key) {
    LineStore words(disk.get());
    words.LoadFromFile("Base\\Words.Dat");
    for (int i = 1; i < words.Count() && early_keys.size() < 20000; ++i) {
      early_keys.push_back(words.Get(i).substr(0, words.Get(i).find('^')));
    }
  }
  long counter = 0;
  std::string input;
  auto prepare = [&] {
    dialogue.NewDialogue();
    dialogue.MutableState().prev_reply =
        early_key ? early_keys[static_cast<std::size_t>(counter) % early_keys.size()]
                  : base.prev_reply;
    input = Cp("расскажи ещё что-нибудь про номер ") + std::to_string(++counter);
  };
  std::uintmax_t appended = 0;
  auto turn = [&] {
    const std::uintmax_t before = fs::exists(journal) ? fs::file_size(journal) : 0;
    const SayOutcome outcome = dialogue.Say(input);
    if (!outcome.completed) state.SkipWithError(outcome.error.c_str());
    appended = fs::file_size(journal) - before;
  };
  std::string bytes;
  auto floor = [&] {
    bytes.assign(appended, 'x');
    const int fd = ::open(floor_file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fdatasync(fd) != 0) {
      state.SkipWithError("the floor's append failed");
    }
    if (fd >= 0) ::close(fd);
  };
  for (int warm_up = 0; warm_up < kWarmUpTurns; ++warm_up) {
    prepare();
    turn();
    floor();
  }
  TimeBesideFloor(state, prepare, turn, [] {}, floor).Report(state, base.words.size());
  state.counters["journal_bytes_per_turn"] = static_cast<double>(appended);
  // Leaves the files as generated, for the benchmarks after it.
  files.Fold();
  WriteRaw(base.root / "Base" / "Words.Dat", base.words);
  WriteRaw(base.root / "Base" / "W1.Dat", base.w1);
  fs::remove(floor_file);
}

// A fold of a journal of ten learning turns into the files: Words.Dat and
// W1.Dat rewritten durably, the journal removed.
void BM_Fold(benchmark::State& state) {
  const int key_count = static_cast<int>(state.range(0));
  const GeneratedBase& base = BaseOfSize(key_count);
  for (auto _ : state) {
    WriteRaw(base.root / "Base" / "Words.Dat", base.words);
    WriteRaw(base.root / "Base" / "W1.Dat", base.w1);
    std::unique_ptr<FileSystem> disk = MakeDiskFileSystem(base.root);
    JournaledFileSystem files(*disk);
    std::unique_ptr<RandomSource> random = MakeClockRandomSource();
    test_support::FixedDateTime clock;
    Dialogue dialogue(files, *random, clock);
    for (int i = 0; i < 10; ++i) {
      dialogue.MutableState().prev_reply = base.prev_reply;
      dialogue.Say(Cp("ещё одна фраза номер ") + std::to_string(i));
    }
    const auto start = std::chrono::steady_clock::now();
    const FoldOutcome outcome = files.Fold();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!outcome.folded) state.SkipWithError("nothing folded");
    state.SetIterationTime(took.count());
  }
  WriteRaw(base.root / "Base" / "Words.Dat", base.words);
  WriteRaw(base.root / "Base" / "W1.Dat", base.w1);
}

// Up to 100,000 key lines a turn takes milliseconds; at 1,000,000 it takes
// seconds, and a few turns say enough.
void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);
}
void Million(benchmark::internal::Benchmark* b) {
  b->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);
}

// A base taught 1,000,000 lines of chat holds about 270,000 keys.
constexpr int kTaughtKeys = 270000;
void Taught(benchmark::internal::Benchmark* b) {
  b->Arg(kTaughtKeys)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);
}

BENCHMARK(BM_StarterLookupTurn)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);
BENCHMARK(BM_LookupLastTurn)->Apply(Taught);
BENCHMARK(BM_KeyIndexMemory)->Arg(kTaughtKeys)->Arg(1000000)->UseManualTime()->Iterations(2);
BENCHMARK(BM_LookupFirstTurn)->Apply(Sizes);
BENCHMARK(BM_LookupLastTurn)->Apply(Sizes);
BENCHMARK(BM_LearningTurn)->Apply(Sizes);
BENCHMARK(BM_LookupFirstTurn)->Apply(Million);
BENCHMARK(BM_LookupLastTurn)->Apply(Million);
BENCHMARK(BM_LearningTurn)->Apply(Million);
BENCHMARK(BM_JournaledLearningTurn)->Apply(Sizes);
BENCHMARK(BM_JournaledLearningTurn)->Apply(Taught);
BENCHMARK(BM_JournaledLearningTurn)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);
BENCHMARK(BM_JournaledLearningTurnEarlyKey)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);
BENCHMARK(BM_Fold)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// Prints, after the usual table, each turn's time over its floor, in real
// time and in CPU time (the floor waits on the disk; a loaded machine
// stretches the real time of the turn's parsing more than the floor's).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that a saved table stays plain text.
  RatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        std::string key = run.run_name.function_name;
        key.append("/").append(run.run_name.args);
        Times& t = times_[key];
        for (auto& [name, counter] : run.counters) t[name] = counter.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const {
    const Times starter = Get("BM_StarterLookupTurn/");
    const Times taught = Get("BM_LookupLastTurn/" + std::to_string(kTaughtKeys));
    std::printf("\nanswer from the last of %d keys / from a starter key: %.4f / %.4f ms = %.2fx\n",
                kTaughtKeys, Value(taught, "turn_ms"), Value(starter, "turn_ms"),
                Value(starter, "turn_ms") > 0
                    ? Value(taught, "turn_ms") / Value(starter, "turn_ms")
                    : 0.0);
    static constexpr const char* kTurns[][2] = {{"first key line", "BM_LookupFirstTurn"},
                                                {"last key line", "BM_LookupLastTurn"},
                                                {"learning", "BM_LearningTurn"}};
    std::printf("\nturn / floor, ms (real time; cpu time ratio in brackets)\n");
    std::printf("%-8s", "keys");
    for (const auto& turn : kTurns) std::printf(" | %-36s", turn[0]);
    std::printf("\n");
    for (int keys : {1000, 10000, 100000, 1000000}) {
      std::printf("%-8d", keys);
      for (const auto& turn : kTurns) {
        const Times t = Get(std::string(turn[1]) + "/" + std::to_string(keys));
        std::printf(" | %8.2f/%-8.2f=%5.2fx (%5.2fx)", Value(t, "turn_ms"), Value(t, "floor_ms"),
                    Value(t, "ratio"), Value(t, "cpu_ratio"));
      }
      std::printf("\n");
    }
  }

 private:
  using Times = std::map<std::string, double>;
  static double Value(const Times& t, const char* name) {
    auto it = t.find(name);
    return it == t.end() ? 0.0 : it->second;
  }
  Times Get(const std::string& name) const {
    auto it = times_.find(name);
    return it == times_.end() ? Times{} : it->second;
  }
  std::map<std::string, Times> times_;
};

}  // namespace
}  // namespace besedka

int main(int argc, char** argv) {
  // As the programs do: large buffers are reused, not mapped afresh.
  besedka::KeepFreedMemoryForReuse();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  besedka::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  std::error_code error;
  for (auto& [size, base] : besedka::Bases()) std::filesystem::remove_all(base.root, error);
  if (!besedka::StarterRoot().empty()) std::filesystem::remove_all(besedka::StarterRoot(), error);
  benchmark::Shutdown();
  return 0;
}
