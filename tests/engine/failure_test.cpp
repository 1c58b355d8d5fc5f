// A file that cannot be read or written stops the turn where it stands:
// nothing shown or recorded, the reply not remembered, the idle count not
// reset, files saved earlier in the turn kept.
#include <functional>

#include "engine/normalize.h"
#include "engine_fixture.h"

namespace besedka::engine_test {
namespace {

struct FailureCase {
  const char* what;
  std::function<void(FaultFileSystem&, besedka::test_support::MemoryFileSystem&)> arrange;
  Lines words_before;
  std::string prev_reply;
  std::string typed;
  std::vector<int> draws;
  std::string error;
  Lines words_after, w1_after, w2_after;
};

class FailureTest : public EngineTest {};

TEST_F(FailureTest, EachFileAtEachStage) {
  const Lines words = W({"Фразы"});
  const Lines w1 = W({"Не знаю.", "А ты как думаешь?"});
  const Lines w2 = W({"Понятно.", "Интересно."});
  const Lines w2_filed = W({"Понятно.", "Интересно.", "Привет."});
  const Lines words_nu = W({"Фразы", "НУ.^А.;"});
  const Lines words_nu_key = W({"Фразы", "НУ.^А.;", "ПРИВЕТ.^"});
  const std::string long_phrase(120, "о"_w[0]);
  using Memory = besedka::test_support::MemoryFileSystem;
  const FailureCase cases[] = {
      {"abuse list missing", [](FaultFileSystem&, Memory& m) { m.Remove("Base\\X.Dat"); }, words, "",
       "сука"_w, {}, "Cannot open file Base\\X.Dat", words, w1, w2},
      {"long-input list missing, die 1",
       [](FaultFileSystem&, Memory& m) { m.Remove("Base\\BigString.Dat"); }, words, "", long_phrase,
       {0}, "Cannot open file Base\\BigString.Dat", words, w1, w2},
      {"knowledge file missing at the lookup",
       [](FaultFileSystem&, Memory& m) { m.Remove("Base\\Words.Dat"); }, words, "Ну."_w, "привет"_w,
       {}, "Cannot open file Base\\Words.Dat", {}, w1, w2},
      {"knowledge file unreadable at the lookup",
       [](FaultFileSystem& p, Memory&) { p.FailNthRead("Base\\Words.Dat", 1, ReadStatus::kReadFailed); },
       words, "Ну."_w, "привет"_w, {}, "Failed to Load Stream", words, w1, w2},
      {"source list missing", [](FaultFileSystem&, Memory& m) { m.Remove("Base\\W2.Dat"); }, words,
       "Ну."_w, "привет"_w, {}, "Cannot open file Base\\W2.Dat", words, w1, {}},
      {"target list missing", [](FaultFileSystem&, Memory& m) { m.Remove("Base\\W1.Dat"); }, words,
       "Как?"_w, "привет"_w, {}, "Cannot open file Base\\W1.Dat", words, {}, w2},
      {"target list read-only", [](FaultFileSystem&, Memory& m) { m.SetReadOnly("Base\\W1.Dat"); },
       words, "Как?"_w, "привет"_w, {}, "Cannot create file Base\\W1.Dat", words, w1, w2},
      {"target list save fails part way",
       [](FaultFileSystem& p, Memory&) { p.FailNthWrite("Base\\W2.Dat", 1, WriteStatus::kWriteFailed); },
       words, "Ну."_w, "привет"_w, {}, "Failed to Save Stream", words, w1, w2},
      {"knowledge file missing when learning",
       [](FaultFileSystem& p, Memory&) { p.FailNthRead("Base\\Words.Dat", 2); }, words, "Ну."_w,
       "привет"_w, {}, "Cannot open file Base\\Words.Dat", words, w1, w2_filed},
      {"knowledge file read-only for the new key",
       [](FaultFileSystem&, Memory& m) { m.SetReadOnly("Base\\Words.Dat"); }, words, "Ну."_w,
       "привет"_w, {}, "Cannot create file Base\\Words.Dat", words, w1, w2_filed},
      {"reload after the new key fails",
       [](FaultFileSystem& p, Memory&) { p.FailNthRead("Base\\Words.Dat", 3); }, words_nu, "Ну."_w,
       "привет"_w, {}, "Cannot open file Base\\Words.Dat", words_nu_key, w1, w2_filed},
      {"load before recording the reply fails",
       [](FaultFileSystem& p, Memory&) { p.FailNthRead("Base\\Words.Dat", 4); }, words_nu, "Ну."_w,
       "привет"_w, {}, "Cannot open file Base\\Words.Dat", words_nu_key, w1, w2_filed},
      {"save of the recorded reply fails",
       [](FaultFileSystem& p, Memory&) { p.FailNthWrite("Base\\Words.Dat", 2, WriteStatus::kWriteFailed); },
       words_nu, "Ну."_w, "привет"_w, {}, "Failed to Save Stream", words_nu_key, w1,
       w2_filed},
  };
  for (const FailureCase& c : cases) {
    besedka::test_support::MemoryFileSystem disk;
    for (const char* name : {"Base\\Povtor.Dat", "Base\\X.Dat", "Base\\BigString.Dat",
                             "Base\\Pause.Dat"}) {
      disk.Put(name, *memory.Contents(name));
    }
    disk.Put("Base\\Words.Dat", CrLfLines(c.words_before));
    disk.Put("Base\\W1.Dat", CrLfLines(w1));
    disk.Put("Base\\W2.Dat", CrLfLines(w2));
    FaultFileSystem probe(disk);
    c.arrange(probe, disk);
    ScriptedRandom script;
    for (int draw : c.draws) script.Push({draw});
    Dialogue turn(probe, script, clock);
    turn.MutableState().prev_reply = c.prev_reply;
    turn.MutableState().idle_ticks = 17;

    SayOutcome outcome = turn.Say(c.typed);

    EXPECT_EQ(outcome.error, c.error) << c.what;
    EXPECT_FALSE(outcome.completed) << c.what;
    EXPECT_FALSE(outcome.farewell) << c.what;
    EXPECT_EQ(turn.Chat().Count(), 0) << c.what;
    EXPECT_EQ(turn.Transcript().Count(), 0) << c.what;
    const DialogueState& state = turn.State();
    EXPECT_EQ(state.prev_reply, c.prev_reply) << c.what;
    EXPECT_EQ(state.input_upper, CyrUpper(c.typed)) << c.what;
    EXPECT_EQ(state.idle_ticks, 17) << c.what;
    EXPECT_EQ(disk.locks_held(), 0) << c.what;

    disk.SetReadOnly("Base\\Words.Dat", false);
    disk.SetReadOnly("Base\\W1.Dat", false);
    auto lines = [&disk](std::string_view name) {
      if (!disk.Contents(name)) return Lines{};
      LineStore store(&disk);
      store.LoadFromFile(name);
      return store.Lines();
    };
    EXPECT_EQ(lines("Base\\Words.Dat"), c.words_after) << c.what;
    EXPECT_EQ(lines("Base\\W1.Dat"), c.w1_after) << c.what;
    EXPECT_EQ(lines("Base\\W2.Dat"), c.w2_after) << c.what;
  }
}

TEST_F(FailureTest, MissingRepeatListStopsOnlyARepeat) {
  memory.Remove("Base\\Povtor.Dat");
  SayOk("привет");
  const DialogueState before = dialogue.State();
  dialogue.MutableState().idle_ticks = 5;
  SayOutcome outcome = dialogue.Say("привет"_w);
  EXPECT_EQ(outcome.error, "Cannot open file Base\\Povtor.Dat");
  EXPECT_FALSE(outcome.completed);
  EXPECT_EQ(dialogue.Chat().Count(), 2);
  EXPECT_EQ(dialogue.Transcript().Count(), 2);
  EXPECT_EQ(dialogue.State().prev_reply, before.prev_reply);
  EXPECT_EQ(dialogue.State().idle_ticks, 5);

  // The next Say starts afresh.
  Put("Base\\Povtor.Dat", W({"Опять?"}));
  SayOk("привет");
  EXPECT_EQ(LastReply(), "Опять?"_w);
}

TEST_F(FailureTest, ListsAreOpenedOnlyOnTheTurnsThatNeedThem) {
  memory.Remove("Base\\Povtor.Dat");
  memory.Remove("Base\\X.Dat");
  memory.Remove("Base\\BigString.Dat");
  random.Push({1});  // the die shows 2: a long phrase goes to the lookup
  SayOk(std::string(120, "о"_w[0]));
  SayOk("привет");
  for (const std::string& access : files.calls()) {
    EXPECT_EQ(access.find("Povtor"), std::string::npos);
    EXPECT_EQ(access.find("X.Dat"), std::string::npos);
    EXPECT_EQ(access.find("BigString"), std::string::npos);
  }
}

}  // namespace
}  // namespace besedka::engine_test
