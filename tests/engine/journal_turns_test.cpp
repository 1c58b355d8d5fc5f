// Conversations over a base kept with the journal: every turn gives the
// reply and, once folded, the very files that saving each file whole gives;
// another program sees each turn before the fold; the knowledge file is not
// read again from one turn to the next.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/journaled_file_system.h"
#include "base/line_store.h"
#include "cp1251_literals.h"
#include "engine/dialogue.h"
#include "engine/random_source.h"
#include "fixed_date_time.h"
#include "memory_file_system.h"
#include "engine_fixture.h"
#include "small_base.h"

namespace besedka {
namespace {

using test_support::MemoryFileSystem;
using test_support::W;
using Lines = std::vector<std::string>;

// The same numbers for both bases of a comparison.
class SeededRandom : public RandomSource {
 public:
  explicit SeededRandom(unsigned seed) : engine_(seed) {}
  void Reseed() override {}
  int Draw(int n) override {
    if (n <= 0) return 0;
    return static_cast<int>(engine_() % static_cast<unsigned>(n));
  }

 private:
  std::mt19937 engine_;
};

// The engine tests' base, with two keys to find.
class JournalTurnsTest : public engine_test::EngineTest {
 protected:
  static void PutBase(MemoryFileSystem& disk) {
    EngineBase().PutInto(disk);
    disk.Put("Base\\Words.Dat", WordsBytes());
  }
  static std::string WordsBytes() {
    return test_support::CrLfLines(W({"Фразы", "ПРИВЕТ^Привет!;Здравствуй.;", "КАК ДЕЛА?^Хорошо.;"}));
  }
};

// Phrases drawn from a few words, so that keys come back and get replies.
Lines Phrases(unsigned seed, int count) {
  const Lines words = W({"привет", "как", "дела", "хорошо", "а", "ты", "что", "делаешь",
                         "думаю", "да", "нет", "пока"});
  const Lines ends = {"", "", "?", ".", "!"};
  std::mt19937 engine(seed);
  Lines phrases;
  for (int i = 0; i < count; ++i) {
    std::string phrase;
    const int length = 1 + static_cast<int>(engine() % 3);
    for (int w = 0; w < length; ++w) {
      if (w > 0) phrase += ' ';
      phrase += words[engine() % words.size()];
    }
    phrases.push_back(phrase + ends[engine() % ends.size()]);
  }
  return phrases;
}

std::vector<std::string> FileNames() {
  return {"Base\\Words.Dat", "Base\\W1.Dat", "Base\\W2.Dat", "Base\\Log.Tovrel"};
}

Lines LinesOf(FileSystem& files, std::string_view name) {
  LineStore store(&files);
  store.LoadFromFile(name);
  return store.Lines();
}

TEST_F(JournalTurnsTest, TurnsGiveTheRepliesAndTheFilesOfWholeSaves) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    MemoryFileSystem plain_disk;
    MemoryFileSystem journal_disk;
    PutBase(plain_disk);
    PutBase(journal_disk);
    JournaledFileSystem journaled(journal_disk);
    JournaledFileSystem other_program(journal_disk);
    SeededRandom plain_random(seed);
    SeededRandom journal_random(seed);
    test_support::FixedDateTime clock;
    Dialogue plain(plain_disk, plain_random, clock);
    Dialogue kept(journaled, journal_random, clock);

    int turn = 0;
    for (const std::string& phrase : Phrases(seed, 60)) {
      const SayOutcome a = plain.Say(phrase);
      const SayOutcome b = kept.Say(phrase);
      ASSERT_TRUE(a.completed && b.completed) << a.error << b.error;
      ASSERT_EQ(plain.Chat().Get(plain.Chat().Count() - 1), kept.Chat().Get(kept.Chat().Count() - 1))
          << "seed " << seed << ", turn " << turn;
      if (++turn % 20 == 0) {
        for (const std::string& name : FileNames()) {
          EXPECT_EQ(LinesOf(other_program, name), LinesOf(plain_disk, name))
              << name << ", seed " << seed << ", turn " << turn;
        }
      }
      if (turn == 30) ASSERT_TRUE(other_program.Fold().folded);  // a fold in between
    }
    ASSERT_TRUE(plain.Exit().ok());
    ASSERT_TRUE(kept.Exit().ok());
    EXPECT_TRUE(journaled.Fold().folded);
    EXPECT_FALSE(journal_disk.Contents(kJournalFile).has_value());
    for (const std::string& name : FileNames()) {
      EXPECT_EQ(journal_disk.Contents(name), plain_disk.Contents(name)) << name << ", seed " << seed;
    }
  }
}

TEST_F(JournalTurnsTest, LearningTurnsAppendToTheJournalAndReadNoFileAgain) {
  MemoryFileSystem disk;
  PutBase(disk);
  JournaledFileSystem journaled(disk);
  SeededRandom random(7);
  test_support::FixedDateTime clock;
  Dialogue dialogue(journaled, random, clock);
  // Every file the turns use is read once.
  for (const std::string& phrase : W({"раз", "два", "три", "раз два", "четыре?", "пять?"})) {
    ASSERT_TRUE(dialogue.Say(phrase).completed);
  }
  const int reads = disk.reads();
  const int writes = disk.writes();
  for (const std::string& phrase : W({"шесть", "семь", "восемь?", "девять", "десять!"})) {
    ASSERT_TRUE(dialogue.Say(phrase).completed);
  }
  // One journal write a turn (here, in memory, an append is a replace);
  // the journal's reads only.
  EXPECT_EQ(disk.writes() - writes, 5);
  EXPECT_LE(disk.reads() - reads, 10);
  EXPECT_EQ(*disk.Contents("Base\\Words.Dat"), WordsBytes());
  EXPECT_TRUE(disk.Contents(kJournalFile).has_value());
}

}  // namespace
}  // namespace besedka
