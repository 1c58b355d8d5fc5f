// Tests of keeping a file found cut beside it before it is saved over: the
// copy and its name, and the line store that makes it on its first save.
#include "base/damaged_copy.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "base/line_store.h"
#include "cp1251_literals.h"
#include "fault_file_system.h"
#include "memory_file_system.h"
#include "store_error_of.h"
#include "rich_text_of.h"

namespace besedka {
namespace {

using test_support::ErrorOf;
using test_support::FaultFileSystem;
using test_support::MemoryFileSystem;
using test_support::W;
using test_support::operator""_w;
using Lines = std::vector<std::string>;

// The knowledge file as the program saves it, and its first half: groups
// that never close, a last line cut in the middle of a word.
const std::string& Whole() {
  static const std::string whole = test_support::RichTextOf(
      W({"Знания", "ПРИВЕТ^Здравствуй.;", "КАК ДЕЛА^Хорошо, спасибо! А у тебя?;"}));
  return whole;
}
std::string Cut() { return Whole().substr(0, Whole().size() / 2 + 40); }

class DamagedCopyTest : public ::testing::Test {
 protected:
  MemoryFileSystem memory_;
  FaultFileSystem files_{memory_};
};

TEST_F(DamagedCopyTest, TheCopyTakesTheFirstFreeNameAndNothingIsOverwritten) {
  memory_.Put("Base\\Words.Dat", "cut bytes");
  EXPECT_EQ(KeepDamagedFile(files_, "Base\\Words.Dat"), "Base\\Words.Dat.damaged");
  EXPECT_EQ(memory_.Contents("Base\\Words.Dat.damaged"), "cut bytes");

  memory_.Put("Base\\Words.Dat", "cut again");
  memory_.Put("Base\\Words.Dat.damaged-2", "");  // an empty file is a file
  EXPECT_EQ(KeepDamagedFile(files_, "Base\\Words.Dat"), "Base\\Words.Dat.damaged-3");
  EXPECT_EQ(memory_.Contents("Base\\Words.Dat.damaged-3"), "cut again");
  EXPECT_EQ(memory_.Contents("Base\\Words.Dat.damaged"), "cut bytes");
  EXPECT_EQ(memory_.Contents("Base\\Words.Dat.damaged-2"), "");
  EXPECT_EQ(memory_.Contents("Base\\Words.Dat"), "cut again");
}

TEST(DamagedCopyErrorTest, ACopyThatCannotBeMadeIsAnError) {
  struct Case {
    const char* what;
    std::function<void(MemoryFileSystem&, FaultFileSystem&)> arrange;
    std::string error;
  };
  const Case cases[] = {
      {"the file is gone", [](MemoryFileSystem& m, FaultFileSystem&) { m.Remove("Base\\Words.Dat"); },
       "Cannot open file Base\\Words.Dat"},
      {"the file breaks off while read",
       [](MemoryFileSystem&, FaultFileSystem& f) {
         f.FailNthRead("Base\\Words.Dat", 1, ReadStatus::kReadFailed);
       },
       "Failed to Load Stream"},
      {"the copy cannot be created",
       [](MemoryFileSystem&, FaultFileSystem& f) {
         f.FailWrite("Base\\Words.Dat.damaged", WriteStatus::kCannotCreate);
       },
       "Cannot create file Base\\Words.Dat.damaged"},
      {"the disk is full",
       [](MemoryFileSystem&, FaultFileSystem& f) {
         f.FailWrite("Base\\Words.Dat.damaged", WriteStatus::kWriteFailed);
         f.SetWriteFailureReason("No space left on device");
       },
       "Failed to Save Stream (Base\\Words.Dat.damaged: No space left on device)"},
      {"99 copies already",
       [](MemoryFileSystem& m, FaultFileSystem&) {
         m.Put("Base\\Words.Dat.damaged", "");
         for (int n = 2; n <= 99; ++n) m.Put("Base\\Words.Dat.damaged-" + std::to_string(n), "");
       },
       "Cannot create file Base\\Words.Dat.damaged-99"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem memory;
    FaultFileSystem files(memory);
    memory.Put("Base\\Words.Dat", "cut bytes");
    c.arrange(memory, files);
    EXPECT_EQ(ErrorOf([&] { KeepDamagedFile(files, "Base\\Words.Dat"); }), c.error) << c.what;
    if (memory.Contents("Base\\Words.Dat")) {
      EXPECT_EQ(memory.Contents("Base\\Words.Dat"), "cut bytes") << c.what;
    }
  }
}

TEST_F(DamagedCopyTest, TheFirstSaveOverAFileFoundCutKeepsItAsItWas) {
  memory_.Put("Base\\Words.Dat", Cut());
  LineStore store(&files_);
  store.LoadFromFile("Base\\Words.dat");
  // Loaded as it is: what is there, its last line cut short.
  EXPECT_TRUE(store.FoundCut());
  ASSERT_EQ(store.Count(), 2);
  EXPECT_EQ(store.Get(0), "Знания"_w);
  EXPECT_LT(store.Get(1).size(), "ПРИВЕТ^Здравствуй.;"_w.size());
  EXPECT_TRUE(std::string("ПРИВЕТ^Здравствуй.;"_w).starts_with(store.Get(1)));

  store.Add("НОВЫЙ^"_w);
  store.SaveToFile("Base\\Words.Dat");
  EXPECT_EQ(memory_.Contents("Base\\Words.Dat.damaged"), Cut());
  const std::vector<KeptCopy> kept = store.TakeKeptCopies();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].file, "Base\\Words.Dat");
  EXPECT_EQ(kept[0].copy, "Base\\Words.Dat.damaged");
  EXPECT_TRUE(store.TakeKeptCopies().empty());

  // The file is whole now: saved again, and loaded and saved, no copy more.
  store.SaveToFile("Base\\Words.Dat");
  store.LoadFromFile("Base\\Words.Dat");
  EXPECT_FALSE(store.FoundCut());
  store.SaveToFile("Base\\Words.Dat");
  EXPECT_TRUE(store.TakeKeptCopies().empty());
  EXPECT_EQ(files_.writes_of("Base\\Words.Dat.damaged"), 1);
}

TEST_F(DamagedCopyTest, OnlyASaveOverTheFileFoundCutMakesACopy) {
  struct Case {
    const char* what;
    std::string content;
    const char* saved_as;
  };
  const Case cases[] = {
      {"whole Rich Text", Whole(), "Base\\Words.Dat"},
      {"plain text without its last line break", "ПРИВЕТ^Здравствуй.;"_w, "Base\\Words.Dat"},
      {"cut, saved under another name", Cut(), "Base\\W1.Dat"},
  };
  for (const Case& c : cases) {
    memory_.Put("Base\\Words.Dat", c.content);
    LineStore store(&files_);
    store.LoadFromFile("Base\\Words.Dat");
    store.SaveToFile(c.saved_as);
    EXPECT_TRUE(store.TakeKeptCopies().empty()) << c.what;
    EXPECT_FALSE(memory_.Contents("Base\\Words.Dat.damaged")) << c.what;
  }
}

TEST_F(DamagedCopyTest, WithoutItsCopyTheFileIsNotSavedOver) {
  memory_.Put("Base\\Words.Dat", Cut());
  files_.FailWrite("Base\\Words.Dat.damaged", WriteStatus::kCannotCreate);
  LineStore store(&files_);
  store.LoadFromFile("Base\\Words.Dat");
  store.Add("НОВЫЙ^"_w);
  EXPECT_EQ(ErrorOf([&] { store.SaveToFile("Base\\Words.Dat"); }),
            "Cannot create file Base\\Words.Dat.damaged");
  EXPECT_EQ(memory_.Contents("Base\\Words.Dat"), Cut());
  EXPECT_TRUE(store.TakeKeptCopies().empty());
  // Tried again at the next save.
  files_.ClearFaults();
  store.SaveToFile("Base\\Words.Dat");
  EXPECT_EQ(memory_.Contents("Base\\Words.Dat.damaged"), Cut());
}

}  // namespace
}  // namespace besedka
