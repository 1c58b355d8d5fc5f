// Speed of besedka-base learn: 1,000,000 generated lines of chat (WhatsApp's
// text and Telegram's JSON, Russian phrases of realistic lengths) taught
// into a starter-sized and a large knowledge file on the real disk, against
// the floor timed beside each run: reading the same input bytes and one
// durable replace of a file the size of the taught knowledge file. Goal:
// within 3x the floor.
//
//   learn_bench [benchmark flags]
//   learn_bench --make-inputs DIR   writes the inputs and bases to DIR, for
//                                   the peak memory of the whole program
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "generated_base.h"
#include "knowledge/teaching.h"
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

// One whole learn of the input into the base, then its floor; the base is
// put back before each.
void Learn(benchmark::State& state, bool telegram, bool large) {
  const Inputs& inputs = SharedInputs();
  const fs::path input = telegram ? inputs.telegram : inputs.whatsapp;
  const fs::path root = inputs.folder / (large ? "large" : "starter");
  const std::string& original = large ? inputs.large_words : inputs.starter_words;
  const fs::path words = root / "Base" / "Words.Dat";
  std::unique_ptr<FileSystem> files = MakeDiskFileSystem(root);
  const std::uint64_t input_bytes = fs::file_size(input);
  double learn_seconds = 0, floor_seconds = 0;
  TeachResult last;
  std::string buffer;
  for (auto _ : state) {
    bench::WriteRaw(words, original);
    auto start = std::chrono::steady_clock::now();
    std::ifstream in(input, std::ios::binary);
    const ReadResult read = ReadSource(in, input.string(), input_bytes);
    if (read.status != RunStatus::kDone) state.SkipWithError(read.error.c_str());
    last = Teach(*files, {read.source}, {});
    if (last.status != RunStatus::kDone) state.SkipWithError(last.error.c_str());
    const double learn = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string taught = bench::ReadRaw(words);

    start = std::chrono::steady_clock::now();
    bench::ReadRawInto(input, buffer);
    benchmark::DoNotOptimize(buffer.data());
    bench::WriteRaw(inputs.folder / "floor.Dat", taught);
    const double floor = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(learn);
    learn_seconds += learn;
    floor_seconds += floor;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["learn_s"] = learn_seconds / runs;
  state.counters["floor_s"] = floor_seconds / runs;
  state.counters["ratio"] = learn_seconds / floor_seconds;
  state.counters["lines_per_s"] = kLines / (learn_seconds / runs);
  state.counters["input_MB"] = static_cast<double>(input_bytes) / 1e6;
  state.counters["pairs"] = static_cast<double>(last.pairs_read);
  state.counters["keys_added"] = static_cast<double>(last.keys_added);
  state.counters["replies_added"] = static_cast<double>(last.replies_added);
}

void BM_LearnWhatsAppStarterBase(benchmark::State& state) { Learn(state, false, false); }
void BM_LearnWhatsAppLargeBase(benchmark::State& state) { Learn(state, false, true); }
void BM_LearnTelegramStarterBase(benchmark::State& state) { Learn(state, true, false); }
void BM_LearnTelegramLargeBase(benchmark::State& state) { Learn(state, true, true); }

BENCHMARK(BM_LearnWhatsAppStarterBase)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LearnWhatsAppLargeBase)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LearnTelegramStarterBase)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LearnTelegramLargeBase)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace besedka

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--make-inputs") == 0) {
    besedka::MakeInputs(argv[2]);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::error_code error;
  if (!besedka::shared_folder.empty()) std::filesystem::remove_all(besedka::shared_folder, error);
  return 0;
}
