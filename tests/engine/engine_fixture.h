// Shared fixture of the engine tests: a phrase base in memory, written as
// another program would (plain text, CR LF, Windows-1251), a scripted random
// source that records every range it is asked for, and a file system probe
// that logs every access and can make a chosen access fail.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_system.h"
#include "base/line_store.h"
#include "cp1251_literals.h"
#include "engine/dialogue.h"
#include "fixed_date_time.h"
#include "memory_file_system.h"
#include "scripted_random.h"

namespace besedka::engine_test {

using besedka::testing::operator""_w;
using besedka::testing::W;

using Lines = std::vector<std::string>;

// ScriptedRandom that also records n of every draw, in order.
class RecordingRandom : public besedka::testing::ScriptedRandom {
 public:
  int Draw(int n) override {
    ranges_.push_back(n);
    return ScriptedRandom::Draw(n);
  }
  const std::vector<int>& ranges() const { return ranges_; }

 private:
  std::vector<int> ranges_;
};

// Wraps a MemoryFileSystem: logs "read NAME", "write NAME" (with " unlocked"
// when no base lock was held), and fails the nth access of a name on request.
class ProbeFileSystem : public FileSystem {
 public:
  explicit ProbeFileSystem(besedka::testing::MemoryFileSystem& inner) : inner_(inner) {}

  ReadStatus ReadFile(std::string_view name, std::string* content) override {
    Log("read", name);
    if (Fails(read_faults_, name)) return read_status_;
    return inner_.ReadFile(name, content);
  }

  WriteStatus ReplaceFile(std::string_view name, std::string_view content) override {
    Log("write", name);
    if (Fails(write_faults_, name)) return write_status_;
    return inner_.ReplaceFile(name, content);
  }

  std::unique_ptr<BaseLock> LockBase() override {
    ++locks_taken_;
    if (no_lock_) return nullptr;
    return inner_.LockBase();
  }

  // The nth read (from 1) of the file, counted from now, fails with status.
  void FailRead(std::string_view name, int nth, ReadStatus status = ReadStatus::kCannotOpen) {
    read_faults_[Key(name)] = nth;
    read_status_ = status;
  }
  // The nth write (from 1) of the file, counted from now, fails with status.
  void FailWrite(std::string_view name, int nth,
                 WriteStatus status = WriteStatus::kCannotCreate) {
    write_faults_[Key(name)] = nth;
    write_status_ = status;
  }
  void GiveNoLock() { no_lock_ = true; }

  const std::vector<std::string>& log() const { return log_; }
  void ClearLog() { log_.clear(); }
  int locks_taken() const { return locks_taken_; }

 private:
  static std::string Key(std::string_view name) {
    std::string key;
    for (char c : name) key += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return key;
  }
  bool Fails(std::map<std::string, int>& faults, std::string_view name) {
    auto it = faults.find(Key(name));
    if (it == faults.end()) return false;
    if (--it->second != 0) return false;
    faults.erase(it);
    return true;
  }
  void Log(const char* what, std::string_view name) {
    std::string entry = std::string(what) + " " + std::string(name);
    if (inner_.locks_held() == 0) entry += " unlocked";
    log_.push_back(entry);
  }

  besedka::testing::MemoryFileSystem& inner_;
  std::map<std::string, int> read_faults_;
  std::map<std::string, int> write_faults_;
  ReadStatus read_status_ = ReadStatus::kCannotOpen;
  WriteStatus write_status_ = WriteStatus::kCannotCreate;
  bool no_lock_ = false;
  std::vector<std::string> log_;
  int locks_taken_ = 0;
};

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
    dialogue.MutableState().PrevReply = reply;
    dialogue.MutableState().PrevReplyUpper = reply;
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

  besedka::testing::MemoryFileSystem memory;
  ProbeFileSystem files{memory};
  RecordingRandom random;
  besedka::testing::FixedDateTime clock;
  Dialogue dialogue{files, random, clock};
};

}  // namespace besedka::engine_test
