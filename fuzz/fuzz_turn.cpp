// libFuzzer target: whole turns of the dialogue over an arbitrary knowledge
// file. The input is an input line (the bytes before the first 0 byte, 1 to
// 255 of them) followed by the content of "Base\Words.Dat".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/dialogue.h"
#include "engine/random_source.h"
#include "fixed_date_time.h"
#include "memory_file_system.h"
#include "small_base.h"

namespace {

// A small linear congruential generator: the same run for the same input.
class FuzzRandom : public besedka::RandomSource {
 public:
  void Reseed() override { state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL; }
  int Draw(int n) override {
    Reseed();
    if (n <= 0) return 0;
    return static_cast<int>((state_ >> 33) % static_cast<std::uint64_t>(n));
  }

 private:
  std::uint64_t state_ = 1;
};

void Require(bool condition) {
  if (!condition) std::abort();
}

void SayAndCheck(besedka::Dialogue& dialogue, const std::string& line) {
  if (line.empty()) return;
  const int chat_before = dialogue.Chat().Count();
  const int transcript_before = dialogue.Transcript().Count();
  const besedka::SayOutcome outcome = dialogue.Say(line);
  Require(outcome.completed);
  Require(outcome.error.empty());
  Require(dialogue.Chat().Count() == chat_before + 2);
  Require(dialogue.Transcript().Count() >= transcript_before + 2);
  Require(dialogue.State().prev_reply == dialogue.State().reply);
  Require(dialogue.State().idle_ticks == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t end = bytes.find('\0');
  if (end == std::string_view::npos || end == 0 || end > 255) return 0;
  const std::string input_line(bytes.substr(0, end));

  static const besedka::test_support::SmallBase lists({
      {"W1.Dat", {"Не знаю.", "?"}},
      {"W2.Dat", {"Понятно."}},
      {"X.Dat", {"X"}},
      {"Povtor.Dat", {"P"}},
      {"BigString.Dat", {"B"}},
      {"Pause.Dat", {}},
      {"Log.Tovrel", {}},
  });
  besedka::test_support::MemoryFileSystem files;
  lists.PutInto(files);
  files.Put("Base\\Words.Dat", bytes.substr(end + 1));

  FuzzRandom random;
  besedka::test_support::FixedDateTime clock;
  besedka::Dialogue dialogue(files, random, clock);
  Require(dialogue.LoadKnowledge().ok());

  // The first turn has no previous reply; the later ones learn under the
  // reply before them. Saying a reply back reaches the keys it was learned
  // under, and a repeat goes through the repeat stage.
  SayAndCheck(dialogue, input_line);
  SayAndCheck(dialogue, input_line + "?");
  SayAndCheck(dialogue, input_line);
  SayAndCheck(dialogue, input_line);
  SayAndCheck(dialogue, dialogue.State().prev_reply.substr(0, 255));
  SayAndCheck(dialogue, input_line.substr(0, end / 2 + 1) + ",");

  for (int tick = 0; tick < 100; ++tick) Require(dialogue.IdleTick().error.empty());
  Require(dialogue.CountLearnedPhrases().ok());
  Require(dialogue.Exit().ok());
  return 0;
}
