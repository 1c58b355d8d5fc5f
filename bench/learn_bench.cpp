// Speed of besedka-base learn: 1,000,000 generated lines of chat (WhatsApp's
// text and Telegram's JSON, Russian phrases of realistic lengths) taught
// into a starter-sized and a large knowledge file on the real disk, against
// the floor timed beside each run: reading the same input bytes and one
// durable replace of the knowledge file with the taught file's bytes. Goals:
// within 3x the floor, and a peak of memory within 3x the decoded base plus
// the input. Each figure is the median of several runs, with their spread.
//
//   learn_bench [benchmark flags]
//   learn_bench --make-inputs DIR   writes the inputs and bases to DIR
//   learn_bench --memory BESEDKA_BASE [RUNS]
//                                   the peak memory of the whole program on
//                                   each input and base, RUNS times (5)
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "base/line_store.h"
#include "cli/base_learn.h"
#include "generated_base.h"
#include "text/cp1251.h"

namespace besedka {
namespace {

namespace fs = std::filesystem;

constexpr int kLines = 1000000;

// Everyday words; a phrase is 3 to 12 of them, so 15 to 90 characters.
const char* const kWords[] = {
    "привет", "как", "дела", "сегодня", "вчера", "завтра", "ты", "я", "мы", "они", "дома",
    "на", "работе", "в", "кино", "пойдём", "гулять", "погода", "хорошая", "плохая", "очень",
    "устал", "спать", "кофе", "чай", "купить", "хлеб", "молоко", "вечером", "утром", "ужин",
    "готовить", "друзья", "мама", "папа", "брат", "сестра", "собака", "кошка", "парк", "море",
    "отпуск", "билеты", "поезд", "машина", "дорога", "пробки", "метро", "магазин", "деньги",
    "книга", "фильм", "сериал", "музыка", "концерт", "театр", "футбол", "матч", "победа",
    "учёба", "экзамен", "школа", "университет", "врач", "аптека", "лекарство", "здоровье",
    "праздник", "подарок", "день", "рождения", "неделя", "выходные", "пятница", "суббота",
    "может", "быть", "конечно", "наверное", "правда", "интересно", "смешно", "грустно",
    "где", "когда", "почему", "зачем", "сколько", "кто", "что", "куда", "откуда", "давно",
};

std::vector<std::string> Phrases(int count) {
  std::mt19937 random(20241214u);
  std::uniform_int_distribution<int> length(3, 12);
  std::uniform_int_distribution<int> word(0, static_cast<int>(std::size(kWords)) - 1);
  std::uniform_int_distribution<int> end(0, 3);
  std::vector<std::string> phrases;
  phrases.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    std::string phrase;
    for (int w = length(random); w > 0; --w) phrase += (phrase.empty() ? "" : " ") + std::string(kWords[word(random)]);
    phrase += ".?!)"[end(random)];
    phrases.push_back(std::move(phrase));
  }
  return phrases;
}

std::string WhatsAppInput(const std::vector<std::string>& phrases) {
  std::string text;
  text.reserve(phrases.size() * 80);
  char header[64];
  for (std::size_t i = 0; i < phrases.size(); ++i) {
    const std::size_t minutes = i * 3;  // apart enough to be utterances of their own
    std::snprintf(header, sizeof header, "%02zu.%02zu.2024, %02zu:%02zu - ", 1 + minutes / 1440 % 28,
                  1 + minutes / 40320 % 12, minutes / 60 % 24, minutes % 60);
    text += header;
    text += i % 2 == 0 ? "Оля" : "Саша";
    text += ": ";
    text += phrases[i];
    text += '\n';
  }
  return text;
}

std::string TelegramInput(const std::vector<std::string>& phrases) {
  std::string json = "{\n \"name\": \"Оля\",\n \"type\": \"personal_chat\",\n \"id\": 111,\n \"messages\": [\n";
  json.reserve(phrases.size() * 300);
  for (std::size_t i = 0; i < phrases.size(); ++i) {
    const std::size_t time = 1700000000 + i * 180;
    const char* from = i % 2 == 0 ? "Оля" : "Саша";
    const char* from_id = i % 2 == 0 ? "user111" : "user222";
    json += "  {\n   \"id\": " + std::to_string(i + 1) + ",\n   \"type\": \"message\",\n   \"date\": \"2023-11-14T22:13:20\",\n   \"date_unixtime\": \"" +
            std::to_string(time) + "\",\n   \"from\": \"" + from + "\",\n   \"from_id\": \"" + from_id +
            "\",\n   \"text\": \"" + phrases[i] + "\",\n   \"text_entities\": [\n    {\n     \"type\": \"plain\",\n     \"text\": \"" +
            phrases[i] + "\"\n    }\n   ]\n  }" + (i + 1 < phrases.size() ? ",\n" : "\n");
  }
  json += " ]\n}\n";
  return json;
}

struct Inputs {
  fs::path folder;
  fs::path whatsapp, telegram;
  std::string starter_words, large_words;  // the knowledge files as saved
};

void WriteFile(const fs::path& path, std::string_view data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

Inputs MakeInputs(const fs::path& folder) {
  Inputs inputs;
  inputs.folder = folder;
  fs::create_directories(folder);
  const std::vector<std::string> phrases = Phrases(kLines);
  inputs.whatsapp = folder / "whatsapp.txt";
  inputs.telegram = folder / "result.json";
  WriteFile(inputs.whatsapp, WhatsAppInput(phrases));
  WriteFile(inputs.telegram, TelegramInput(phrases));
  inputs.starter_words = bench::ReadRaw(fs::path(BESEDKA_SOURCE_DIR) / "data/Base/Words.Dat");
  bench::WriteBaseFolder(folder / "large", bench::GenerateLines(100000));
  inputs.large_words = bench::ReadRaw(folder / "large/Base/Words.Dat");
  fs::create_directories(folder / "starter/Base");
  WriteFile(folder / "starter/Base/Words.Dat", inputs.starter_words);
  return inputs;
}

fs::path shared_folder;

const Inputs& SharedInputs() {
  static const Inputs inputs = MakeInputs(shared_folder = bench::MakeTemporaryFolder("besedka-learn-bench"));
  return inputs;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double LoadAverage() {
  double load[1] = {0};
  return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// The whole command, as a person runs it in the folder of the base.
double TimeLearn(FileSystem& files, const fs::path& input) {
  std::istringstream no_input;
  std::ostringstream out, err;
  const auto start = std::chrono::steady_clock::now();
  const int status = RunBaseLearn({input.string()}, no_input, out, err, files, false);
  const double seconds = Seconds(start);
  if (status != 0) throw std::runtime_error("learn failed: " + err.str());
  return seconds;
}

// The floor: the input's bytes read from the file in the pieces the learn
// run reads (64 KiB, through a stream), and one durable replace of the
// knowledge file with the taught file's bytes, through the same file system.
double TimeFloor(FileSystem& files, const fs::path& input, const std::string& taught) {
  static std::vector<char> piece(64 * 1024);
  const auto start = std::chrono::steady_clock::now();
  std::ifstream in(input, std::ios::binary);
  std::uint64_t read = 0;
  while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0) {
    read += static_cast<std::uint64_t>(in.gcount());
    benchmark::DoNotOptimize(piece.data());
  }
  if (read == 0) throw std::runtime_error("cannot read " + input.string());
  if (files.ReplaceFile("Base\\Words.Dat", taught) != WriteStatus::kOk) {
    throw std::runtime_error("cannot replace the knowledge file");
  }
  return Seconds(start);
}

// Runs of the whole learn of the input into the base, each beside a run of
// its floor, the learn first in every other pair and the floor first in the
// others, so that both meet the same disk and the same load; the base is
// put back before each. One learn before them gives the taught file.
void Learn(benchmark::State& state, bool telegram, bool large) {
  const Inputs& inputs = SharedInputs();
  const fs::path input = telegram ? inputs.telegram : inputs.whatsapp;
  const fs::path root = inputs.folder / (large ? "large" : "starter");
  const std::string& original = large ? inputs.large_words : inputs.starter_words;
  const fs::path words = root / "Base" / "Words.Dat";
  std::unique_ptr<FileSystem> files = MakeDiskFileSystem(root);
  const double load_start = LoadAverage();

  bench::WriteRaw(words, original);
  TimeLearn(*files, input);
  const std::string taught = bench::ReadRaw(words);

  std::vector<double> learns, floors, ratios;
  for (auto _ : state) {
    const bool learn_first = learns.size() % 2 == 0;
    double learn = 0, floor = 0;
    for (int step = 0; step < 2; ++step) {
      bench::WriteRaw(words, original);
      if ((step == 0) == learn_first) {
        learn = TimeLearn(*files, input);
        if (bench::ReadRaw(words) != taught) state.SkipWithError("the taught file differs from run to run");
      } else {
        floor = TimeFloor(*files, input, taught);
      }
    }
    state.SetIterationTime(learn);
    learns.push_back(learn);
    floors.push_back(floor);
    ratios.push_back(learn / floor);
  }
  bench::WriteRaw(words, original);
  state.counters["learn_s"] = Median(learns);
  state.counters["learn_min_s"] = *std::min_element(learns.begin(), learns.end());
  state.counters["learn_max_s"] = *std::max_element(learns.begin(), learns.end());
  state.counters["floor_s"] = Median(floors);
  state.counters["floor_min_s"] = *std::min_element(floors.begin(), floors.end());
  state.counters["floor_max_s"] = *std::max_element(floors.begin(), floors.end());
  state.counters["ratio"] = Median(ratios);
  state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
  state.counters["lines_per_s"] = kLines / Median(learns);
  state.counters["input_MB"] = static_cast<double>(fs::file_size(input)) / 1e6;
  state.counters["taught_MB"] = static_cast<double>(taught.size()) / 1e6;
  state.counters["load_start"] = load_start;
  state.counters["load_end"] = LoadAverage();
}

void BM_LearnWhatsAppStarterBase(benchmark::State& state) { Learn(state, false, false); }
void BM_LearnWhatsAppLargeBase(benchmark::State& state) { Learn(state, false, true); }
void BM_LearnTelegramStarterBase(benchmark::State& state) { Learn(state, true, false); }
void BM_LearnTelegramLargeBase(benchmark::State& state) { Learn(state, true, true); }

constexpr int kRuns = 7;
BENCHMARK(BM_LearnWhatsAppStarterBase)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LearnWhatsAppLargeBase)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LearnTelegramStarterBase)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LearnTelegramLargeBase)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);

// Peak memory of the whole program: besedka-base learn run as a process of
// its own, runs times on each input and base, its peak resident memory
// (wait4) against the decoded base (the knowledge file's lines, the bytes
// the program holds of them) plus the input's size.
int MeasureMemory(const fs::path& program, int runs) {
  // A child's peak counts the memory of the process it was forked from, up
  // to its exec: the inputs are made, and the bases' decoded sizes taken,
  // in a process of their own, so that this one stays small.
  const fs::path folder = bench::MakeTemporaryFolder("besedka-learn-memory");
  const pid_t maker = fork();
  if (maker == 0) {
    MakeInputs(folder);
    std::ofstream sizes(folder / "decoded.txt");
    for (const char* base : {"starter", "large"}) {
      std::unique_ptr<FileSystem> files = MakeDiskFileSystem(folder / base);
      LineStore store(files.get());
      store.LoadFromFile("Base\\Words.Dat");
      sizes << bench::DecodedBytes(store.Lines()) << "\n";
    }
    sizes.close();
    _exit(sizes ? 0 : 1);
  }
  int made_status = 0;
  if (maker < 0 || waitpid(maker, &made_status, 0) != maker || !WIFEXITED(made_status) ||
      WEXITSTATUS(made_status) != 0) {
    std::fprintf(stderr, "the inputs could not be made\n");
    return 1;
  }
  Inputs inputs;
  inputs.whatsapp = folder / "whatsapp.txt";
  inputs.telegram = folder / "result.json";
  inputs.starter_words = bench::ReadRaw(folder / "starter/Base/Words.Dat");
  inputs.large_words = bench::ReadRaw(folder / "large/Base/Words.Dat");
  std::uint64_t decoded_of[2] = {0, 0};
  std::ifstream sizes(folder / "decoded.txt");
  sizes >> decoded_of[0] >> decoded_of[1];
  std::printf("Peak resident memory of besedka-base learn (%s), %d runs each, load average %.2f at the start\n",
              program.c_str(), runs, LoadAverage());
  std::printf("%-13s %-8s %12s %12s %12s %10s %10s %10s %8s\n", "input", "base", "input bytes",
              "decoded base", "peak median", "ratio", "min", "max", "load");
  int status = 0;
  for (const bool large : {false, true}) {
    const fs::path root = folder / (large ? "large" : "starter");
    const std::string& original = large ? inputs.large_words : inputs.starter_words;
    const std::uint64_t decoded = decoded_of[large ? 1 : 0];
    for (const fs::path& input : {inputs.whatsapp, inputs.telegram}) {
      const std::uint64_t input_bytes = fs::file_size(input);
      std::vector<double> peaks;
      for (int run = 0; run < runs; ++run) {
        bench::WriteRaw(root / "Base" / "Words.Dat", original);
        const pid_t child = fork();
        if (child == 0) {
          if (chdir(root.c_str()) != 0) _exit(126);
          const int null = open("/dev/null", O_WRONLY);
          dup2(null, 1);
          dup2(null, 2);
          execl(program.c_str(), program.c_str(), "learn", input.c_str(), static_cast<char*>(nullptr));
          _exit(127);
        }
        int wait_status = 0;
        struct rusage usage {};
        if (child < 0 || wait4(child, &wait_status, 0, &usage) != child || !WIFEXITED(wait_status) ||
            WEXITSTATUS(wait_status) != 0) {
          std::fprintf(stderr, "besedka-base learn %s failed\n", input.c_str());
          status = 1;
          break;
        }
        peaks.push_back(static_cast<double>(usage.ru_maxrss) * 1024);
      }
      if (peaks.empty()) continue;
      const double whole = static_cast<double>(decoded + input_bytes);
      std::printf("%-13s %-8s %12llu %12llu %9.0f MB %9.2fx %9.2fx %9.2fx %8.2f\n",
                  input.filename().c_str(), large ? "large" : "starter",
                  static_cast<unsigned long long>(input_bytes), static_cast<unsigned long long>(decoded),
                  Median(peaks) / 1e6, Median(peaks) / whole,
                  *std::min_element(peaks.begin(), peaks.end()) / whole,
                  *std::max_element(peaks.begin(), peaks.end()) / whole, LoadAverage());
      std::fflush(stdout);
    }
  }
  std::error_code error;
  fs::remove_all(folder, error);
  return status;
}

}  // namespace
}  // namespace besedka

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--make-inputs") == 0) {
    besedka::MakeInputs(argv[2]);
    return 0;
  }
  if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--memory") == 0) {
    return besedka::MeasureMemory(argv[2], argc == 4 ? std::atoi(argv[3]) : 5);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::error_code error;
  if (!besedka::shared_folder.empty()) std::filesystem::remove_all(besedka::shared_folder, error);
  return 0;
}
