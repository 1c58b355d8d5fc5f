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

namespace besedka::engine_test {

using besedka::test_support::operator""_w;
using besedka::test_support::W;

using Lines = std::vector<std::string>;

using besedka::test_support::AllUnderLock;
using besedka::test_support::FaultFileSystem;
using besedka::test_support::ScriptedRandom;

// Plain text as another program writes it: every line followed by CR LF.
inline std::string PlainText(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() {
    Put("Base\\Words.Dat", W({"Фразы"}));
    Put("Base\\W1.Dat", W({"Не знаю.", "А ты как думаешь?"}));
    Put("Base\\W2.Dat", W({"Понятно.", "Интересно."}));
    Put("Base\\X.Dat", W({"Не ругайся."}));
    Put("Base\\Povtor.Dat", W({"Ты повторяешься."}));
    Put("Base\\BigString.Dat", W({"Как длинно."}));
    Put("Base\\Pause.Dat", W({"Ну что молчишь?"}));
    memory.Put("Base\\Log.Tovrel", "");
  }

  void Put(std::string_view name, const Lines& lines) { memory.Put(name, PlainText(lines)); }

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
