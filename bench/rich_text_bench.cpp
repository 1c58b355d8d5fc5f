// Speed of the Rich Text reader and writer against the plain-text forms of
// the same knowledge file.
//
// Every benchmark counts the same bytes, those of the plain CR LF text of the
// lines, so the MB/s figures compare directly: the Rich Text reader should
// stay within 4x the time of the plain split, the writer (whole or in
// pieces) within 4x the time of building the plain text.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "text/cp1251.h"
#include "base/plain_text.h"
#include "rich_text/rich_text.h"
#include "cp1251_literals.h"
#include "rich_text_of.h"

namespace besedka {
namespace {

constexpr int kKeyLines = 100'000;

// A knowledge file as the program grows it: a title line, then key lines of
// an uppercased phrase, "^", and one to six replies each followed by ";".
std::vector<std::string> MakeKnowledgeLines() {
  static constexpr std::string_view kKeys[] = {
      "ПРИВЕТ.", "КАК ДЕЛА?", "ЧТО ДЕЛАЕШЬ?", "КАК ТЕБЯ ЗОВУТ?", "СКОЛЬКО ТЕБЕ ЛЕТ?",
      "ТЫ КТО?", "ДОБРОЕ УТРО!", "СПОКОЙНОЙ НОЧИ.", "ЧТО НОВОГО?", "ГДЕ ТЫ ЖИВЁШЬ?",
      "ТЫ ЛЮБИШЬ МУЗЫКУ?", "КАКАЯ СЕГОДНЯ ПОГОДА?", "МНЕ СКУЧНО.", "РАССКАЖИ АНЕКДОТ.",
      "ТЫ УМНЫЙ?", "ЧЕМ ЗАНИМАЕШЬСЯ?", "ПОЧЕМУ?", "НУ И ЛАДНО.", "А ТЫ?", "Я УСТАЛ.",
  };
  static constexpr std::string_view kReplies[] = {
      "Хорошо.", "Отлично.", "Нормально, а у тебя?", "Ничего особенного.",
      "Меня зовут Беседка.", "Не скажу.", "Живу в компьютере.", "Конечно!",
      "Сегодня солнечно, но холодно.", "Давай поговорим о чём-нибудь другом.",
      "Ты всегда задаёшь такие вопросы?", "Может быть.", "Я тоже, честно говоря.",
      "Спасибо, ты очень добр.", "Ёлки-палки, ну и вопрос!", "Это «секрет» № 5.",
  };
  std::mt19937 random(12345);
  std::vector<std::string> lines;
  lines.reserve(kKeyLines + 1);
  lines.push_back(Utf8ToCp1251("База знаний"));
  for (int i = 0; i < kKeyLines; ++i) {
    std::string line(kKeys[random() % std::size(kKeys)]);
    line += ' ';
    line += std::to_string(i);  // keys differ, as learned phrases do
    line += '^';
    const int replies = 1 + static_cast<int>(random() % 6);
    for (int r = 0; r < replies; ++r) {
      line += kReplies[random() % std::size(kReplies)];
      line += ';';
    }
    lines.push_back(Utf8ToCp1251(line));
  }
  return lines;
}

struct Corpus {
  std::vector<std::string> lines = MakeKnowledgeLines();
  std::string plain = test_support::CrLfLines(lines);
  std::string rich = test_support::RichTextOf(lines);
};

const Corpus& TheCorpus() {
  static const Corpus corpus;
  return corpus;
}

void BM_ReadRichText(benchmark::State& state) {
  const Corpus& corpus = TheCorpus();
  for (auto _ : state) benchmark::DoNotOptimize(ReadRichTextLines(corpus.rich));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(corpus.plain.size()));
  state.counters["rtf_bytes"] = static_cast<double>(corpus.rich.size());
}
BENCHMARK(BM_ReadRichText)->Unit(benchmark::kMillisecond);

void BM_SplitPlainText(benchmark::State& state) {
  const Corpus& corpus = TheCorpus();
  for (auto _ : state) benchmark::DoNotOptimize(SplitPlainText(corpus.plain));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(corpus.plain.size()));
}
BENCHMARK(BM_SplitPlainText)->Unit(benchmark::kMillisecond);

// The piecewise writer as a save uses it, into a sink that only sums what
// it is given: the encoding and the pieces, without the disk.
class ChecksumSink : public ByteSink {
 public:
  bool Write(std::string_view bytes) override {
    // A few bytes of each piece and its size are enough to keep the
    // compiler from dropping the work; summing every byte would cost as much
    // as the writing being measured.
    sum_ += bytes.size() + static_cast<unsigned char>(bytes.front()) +
            static_cast<unsigned char>(bytes[bytes.size() / 2]) +
            static_cast<unsigned char>(bytes.back());
    return true;
  }
  std::uint64_t sum() const { return sum_; }

 private:
  std::uint64_t sum_ = 0;
};

void BM_WriteRichTextPieces(benchmark::State& state) {
  const Corpus& corpus = TheCorpus();
  for (auto _ : state) {
    ChecksumSink sink;
    RichTextWriter writer(sink);
    for (const std::string& line : corpus.lines) writer.Line(line);
    if (!writer.Finish()) state.SkipWithError("the sink refused a piece");
    benchmark::DoNotOptimize(sink.sum());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(corpus.plain.size()));
}
BENCHMARK(BM_WriteRichTextPieces)->Unit(benchmark::kMillisecond);

void BM_BuildPlainText(benchmark::State& state) {
  const Corpus& corpus = TheCorpus();
  for (auto _ : state) benchmark::DoNotOptimize(test_support::CrLfLines(corpus.lines));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(corpus.plain.size()));
}
BENCHMARK(BM_BuildPlainText)->Unit(benchmark::kMillisecond);

// The same knowledge file as another program writes it: Unicode characters
// with fallbacks inside formatting groups, as word processors do.
void BM_ReadRichTextUnicodeForm(benchmark::State& state) {
  const Corpus& corpus = TheCorpus();
  static const std::string rich = [&] {
    std::string text = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n";
    for (const std::string& line : corpus.lines) {
      text += "{\\pard\\plain \\ql \\f0 \\sa180 ";
      for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
          text += c;
        } else {
          text += "\\u";
          text += std::to_string(static_cast<int>(Cp1251ToUnicode(byte)));
          text += '?';
        }
      }
      text += "\\par}\n";
    }
    return text + "}";
  }();
  for (auto _ : state) benchmark::DoNotOptimize(ReadRichTextLines(rich));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(corpus.plain.size()));
  state.counters["rtf_bytes"] = static_cast<double>(rich.size());
}
BENCHMARK(BM_ReadRichTextUnicodeForm)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace besedka

BENCHMARK_MAIN();
