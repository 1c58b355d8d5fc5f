// Speed of whole turns on knowledge files of 1,000, 10,000 and 100,000 key
// lines on the real disk, against the floor: reading and durably writing
// the same files as many times as the turn does, as raw bytes. Goal: a
// learning turn within 3x its floor at every size.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp1251.h"
#include "base/file_system.h"
#include "base/line_store.h"
#include "base/rich_text.h"
#include "engine/dialogue.h"
#include "engine/fixed_lists.h"
#include "engine/normalize.h"
#include "engine/random_source.h"
#include "engine/scanner.h"
#include "log/date_time_source.h"

namespace besedka {
namespace {

namespace fs = std::filesystem;

// ---- Raw file access, as the floor does it --------------------------------

std::string ReadRaw(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path.string());
  std::string data;
  struct stat status;
  if (::fstat(fd, &status) == 0) data.reserve(static_cast<std::size_t>(status.st_size));
  char buffer[64 * 1024];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
    data.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return data;
}

void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Temporary file, write, fsync, rename over the target, fsync the folder:
// the same syncs as a durable replace.
void WriteRaw(const fs::path& path, std::string_view data) {
  std::string name = path.filename().string();
  name.insert(0, 1, '.');
  name.append(".floor");
  const fs::path temporary = path.parent_path() / name;
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw std::runtime_error("cannot create " + temporary.string());
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) throw std::runtime_error("cannot write " + temporary.string());
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  ::fsync(fd);
  ::close(fd);
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    throw std::runtime_error("cannot rename " + temporary.string());
  }
  SyncFolder(path.parent_path());
}

// ---- The generated phrase base --------------------------------------------

// Key lines are "<when> ты <did> <what> <where>?" or ".": 20^4 distinct
// phrases, uppercased as the program stores keys.
constexpr const char* kWhen[] = {
    "вчера",  "сегодня", "утром", "вечером", "зимой", "летом",  "весной",
    "осенью", "ночью",   "днём",  "недавно", "однажды", "тогда", "потом",
    "давно",  "рано",    "поздно", "всегда", "иногда", "часто"};
constexpr const char* kDid[] = {
    "читал",  "видел",  "искал",    "купил",  "нашёл",  "любил",  "слушал",
    "рисовал", "чинил", "готовил",  "ждал",   "встречал", "помнил", "знал",
    "писал",  "строил", "мыл",      "носил",  "учил",   "хвалил"};
constexpr const char* kWhat[] = {
    "книгу",  "фильм",   "кота",  "машину", "письмо", "песню",  "картину",
    "дом",    "суп",     "друга", "маму",   "поезд",  "телефон", "велосипед",
    "цветы",  "торт",    "мяч",   "стол",   "сад",    "город"};
constexpr const char* kWhere[] = {
    "дома",     "на работе", "в парке",   "у реки",   "в школе",  "на даче",  "в лесу",
    "в городе", "у друзей",  "на кухне",  "в саду",   "в метро",  "на море",  "в деревне",
    "в магазине", "во дворе", "на улице", "в кафе",   "в гостях", "на вокзале"};
constexpr const char* kReplies[] = {
    "Да, конечно.",      "Нет, не помню.",      "Было дело.",         "А что?",
    "Ну да.",            "Может быть.",         "Не знаю.",           "Конечно, а ты?",
    "Ещё бы!",           "Очень давно.",        "Зачем тебе это?",    "Это секрет.",
    "Ага, и мне понравилось.", "Нет, но хотелось бы.", "Спроси что-нибудь другое.",
    "Почти каждый день.", "Только по выходным.", "Не скажу.",         "Мне было весело.",
    "Расскажу потом."};

struct GeneratedBase {
  fs::path root;                 // the working folder, holding Base
  std::string words, w1, w2;     // the files as saved, Rich Text
  std::string lookup_input;      // found only in the last key line
  std::string prev_reply;        // shown form of the last key, with a "?"
};

std::string Cp(std::string_view utf8) { return Utf8ToCp1251(utf8); }

bool IsAbusive(const std::string& input_upper) {
  const std::vector<std::string>& list = Memo1();
  for (std::size_t i = 1; i < list.size(); ++i) {
    if (ScanInput(input_upper, list[i])) return true;
  }
  return false;
}

GeneratedBase Generate(int key_count) {
  std::mt19937 random(20241213u + static_cast<unsigned>(key_count));
  std::vector<int> combos(20 * 20 * 20 * 20);
  for (std::size_t i = 0; i < combos.size(); ++i) combos[i] = static_cast<int>(i);
  std::shuffle(combos.begin(), combos.end(), random);

  std::vector<std::string> shown;  // the phrases, as a user would type them
  for (int i = 0; i < key_count; ++i) {
    const int c = combos[static_cast<std::size_t>(i)];
    std::string phrase = std::string(kWhen[c % 20]) + " ты " + kDid[c / 20 % 20] + " " +
                         kWhat[c / 400 % 20] + " " + kWhere[c / 8000 % 20];
    phrase += (i % 2 == 0) ? "?" : ".";
    shown.push_back(CapitalizeFirst(Cp(phrase)));
  }
  // The last key must carry a "?" (so that, as the previous reply, it sends
  // the filing to W1) and be found in its own text only: no earlier key may
  // occur in it, and no abuse entry.
  std::vector<std::string> keys;
  for (const std::string& phrase : shown) keys.push_back(CyrUpper(phrase));
  auto usable_last = [&](std::size_t index) {
    if (keys[index].back() != '?' || IsAbusive(keys[index])) return false;
    for (std::size_t k = 0; k < keys.size(); ++k) {
      if (k != index && ScanInput(keys[index], keys[k])) return false;
    }
    return true;
  };
  std::size_t last = keys.size() - 1;
  while (!usable_last(last)) --last;
  std::swap(keys[last], keys.back());
  std::swap(shown[last], shown.back());

  std::vector<std::string> words = {Cp("Фразы")};
  std::uniform_int_distribution<int> reply_count(1, 5), reply(0, 19);
  for (const std::string& key : keys) {
    std::string line = key + "^";
    for (int r = reply_count(random); r > 0; --r) line += Cp(kReplies[reply(random)]) + ";";
    words.push_back(std::move(line));
  }
  std::vector<std::string> w1, w2;
  for (int i = 0; i < key_count / 2; ++i) {
    w1.push_back(Cp(kReplies[reply(random)]));
    w2.push_back(shown[static_cast<std::size_t>(i)]);
  }

  GeneratedBase base;
  std::string pattern = (fs::temp_directory_path() / "besedka-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
  base.root = pattern;
  fs::create_directory(base.root / "Base");
  base.words = WriteRichText(words);
  base.w1 = WriteRichText(w1);
  base.w2 = WriteRichText(w2);
  WriteRaw(base.root / "Base" / "Words.Dat", base.words);
  WriteRaw(base.root / "Base" / "W1.Dat", base.w1);
  WriteRaw(base.root / "Base" / "W2.Dat", base.w2);
  for (const char* list : {"X.Dat", "Povtor.Dat", "BigString.Dat", "Pause.Dat"}) {
    WriteRaw(base.root / "Base" / list, Cp("Ну и ну.\r\n"));
  }
  WriteRaw(base.root / "Base" / "Log.Tovrel", "");

  // Typed in lowercase: the program uppercases it back into the key.
  std::string typed = shown.back();
  for (char& ch : typed) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0xC0 && byte <= 0xDF) ch = static_cast<char>(byte + 0x20);
  }
  base.lookup_input = typed;
  base.prev_reply = shown.back();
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

void BM_LookupTurn(benchmark::State& state) {
  const GeneratedBase& base = BaseOfSize(static_cast<int>(state.range(0)));
  std::unique_ptr<FileSystem> files = MakeDiskFileSystem(base.root);
  std::unique_ptr<RandomSource> random = MakeClockRandomSource();
  BenchClock clock;
  Dialogue dialogue(*files, *random, clock);
  for (int warm_up = 0; warm_up < kWarmUpTurns; ++warm_up) {
    dialogue.NewDialogue();
    dialogue.Say(base.lookup_input);
  }
  for (auto _ : state) {
    dialogue.NewDialogue();  // else the same phrase would be a repeat
    const SayOutcome outcome = dialogue.Say(base.lookup_input);
    if (!outcome.completed) state.SkipWithError(outcome.error.c_str());
  }
  // Answered by the last key line, and nothing learned: a turn that fell
  // through to the fallback would have learned from the second turn on.
  LineStore words(files.get());
  words.LoadFromFile("Base\\Words.Dat");
  const std::string& last_line = words.Get(words.Count() - 1);
  if (ReadRaw(base.root / "Base" / "Words.Dat") != base.words ||
      last_line.find("^") == std::string::npos ||
      last_line.find(dialogue.State().Reply + ";") == std::string::npos) {
    state.SkipWithError("not answered by the last key line");
  }
}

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
}

void BM_FloorLookupTurn(benchmark::State& state) {
  const GeneratedBase& base = BaseOfSize(static_cast<int>(state.range(0)));
  const fs::path words = base.root / "Base" / "Words.Dat";
  for (int warm_up = 0; warm_up < kWarmUpTurns; ++warm_up) ReadRaw(words);
  for (auto _ : state) benchmark::DoNotOptimize(ReadRaw(words));
}

// A learning turn reads Words.Dat four times (lookup, learning, and after
// the new key twice), W2.Dat (the source list) and W1.Dat (the target) once,
// and writes W1.Dat once and Words.Dat twice.
void BM_FloorLearningTurn(benchmark::State& state) {
  const GeneratedBase& base = BaseOfSize(static_cast<int>(state.range(0)));
  const fs::path folder = base.root / "Base";
  auto floor = [&] {
    benchmark::DoNotOptimize(ReadRaw(folder / "Words.Dat"));
    benchmark::DoNotOptimize(ReadRaw(folder / "W2.Dat"));
    benchmark::DoNotOptimize(ReadRaw(folder / "W1.Dat"));
    WriteRaw(folder / "W1.Dat", base.w1);
    benchmark::DoNotOptimize(ReadRaw(folder / "Words.Dat"));
    WriteRaw(folder / "Words.Dat", base.words);
    benchmark::DoNotOptimize(ReadRaw(folder / "Words.Dat"));
    benchmark::DoNotOptimize(ReadRaw(folder / "Words.Dat"));
    WriteRaw(folder / "Words.Dat", base.words);
  };
  for (int warm_up = 0; warm_up < kWarmUpTurns; ++warm_up) floor();
  for (auto _ : state) floor();
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
}

BENCHMARK(BM_LookupTurn)->Apply(Sizes);
BENCHMARK(BM_FloorLookupTurn)->Apply(Sizes);
BENCHMARK(BM_LearningTurn)->Apply(Sizes);
BENCHMARK(BM_FloorLearningTurn)->Apply(Sizes);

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
    std::printf("\n%-7s | %-38s | %-38s\n", "", "lookup turn / floor, ms",
                "learning turn / floor, ms");
    std::printf("%-7s | %-18s %-19s | %-18s %-19s\n", "keys", "real", "cpu", "real", "cpu");
    for (int keys : {1000, 10000, 100000}) {
      std::string arg = std::to_string(keys);
      arg.insert(0, 1, '/');
      std::printf("%-7d |", keys);
      for (const char* turn : {"Lookup", "Learning"}) {
        const Times t = Get(std::string("BM_") + turn + "Turn" + arg);
        const Times f = Get(std::string("BM_Floor") + turn + "Turn" + arg);
        std::printf(" %7.2f/%-7.2f=%4.1fx %7.2f/%-7.2f=%4.1fx |", t.real, f.real,
                    f.real > 0 ? t.real / f.real : 0.0, t.cpu, f.cpu,
                    f.cpu > 0 ? t.cpu / f.cpu : 0.0);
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
