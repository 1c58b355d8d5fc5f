// Shared fixture of the engine tests: a phrase base in memory, written as
// another program would (plain text, CR LF, Windows-1251) and read in small
// pieces, a scripted random source that records every range it is asked
// for, and a fault-injecting file system over it that keeps a journal of
// every access and can make a chosen access fail.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_system.h"
#include "base/line_store.h"
#include "cp1251_literals.h"
#include "engine/dialogue.h"
#include "fault_file_system.h"
#include "fixed_date_time.h"
#include "memory_file_system.h"
#include "scripted_random.h"
#include "small_base.h"

namespace besedka::engine_test {

using besedka::test_support::operator""_w;
using besedka::test_support::CrLfLines;
using besedka::test_support::W;

using Lines = std::vector<std::string>;

using besedka::test_support::AllUnderLock;
using besedka::test_support::FaultFileSystem;
using besedka::test_support::ScriptedRandom;

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() { EngineBase().PutInto(memory); }

  // The base every engine test starts from; a test puts its own file over
  // one of these where it needs other lines.
  static const test_support::SmallBase& EngineBase() {
    static const test_support::SmallBase base({
        {"Words.Dat", {"Фразы"}},
        {"W1.Dat", {"Не знаю.", "А ты как думаешь?"}},
        {"W2.Dat", {"Понятно.", "Интересно."}},
        {"X.Dat", {"Не ругайся."}},
        {"Povtor.Dat", {"Ты повторяешься."}},
        {"BigString.Dat", {"Как длинно."}},
        {"Pause.Dat", {"Ну что молчишь?"}},
        {"Log.Tovrel", {}},
    });
    return base;
  }

  void Put(std::string_view name, const Lines& lines) { memory.Put(name, CrLfLines(lines)); }

  // The file's lines as a line store reads them.
  Lines FileLines(std::string_view name) {
    LineStore store(&memory);
    store.LoadFromFile(name);
    return store.Lines();
  }

  // Sets the reply of "the previous turn", as the end of a turn leaves it.
  void SetPrevReply(const std::string& reply) {
    dialogue.MutableState().prev_reply = reply;
  }

  Lines ChatTexts() const {
    Lines texts;
    for (const ChatLine& line : dialogue.Chat().Lines()) texts.push_back(line.text);
    return texts;
  }

  // Says the phrase (typed as UTF-8) and expects the turn to complete.
  SayOutcome SayOk(std::string_view utf8) {
    SayOutcome outcome = dialogue.Say(Utf8ToCp1251(utf8));
    EXPECT_TRUE(outcome.completed) << outcome.error;
    EXPECT_EQ(outcome.error, "");
    return outcome;
  }

  // The reply shown by the last completed turn.
  std::string LastReply() const {
    const ChatView& chat = dialogue.Chat();
    return chat.Get(chat.Count() - 1);
  }

  besedka::test_support::MemoryFileSystem memory;
  FaultFileSystem files{memory};
  ScriptedRandom random;
  besedka::test_support::FixedDateTime clock;
  Dialogue dialogue{files, random, clock};
};

}  // namespace besedka::engine_test
