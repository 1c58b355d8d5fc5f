// Tests of the fault-injecting file system that the engine's tests rely on.
#include "fault_file_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_file_system.h"

namespace besedka::test_support {
namespace {

class FaultFileSystemTest : public ::testing::Test {
 protected:
  FaultFileSystemTest() : files_(memory_) {}

  std::string Read(std::string_view name, ReadStatus* status) {
    std::string content = "untouched";
    *status = files_.ReadFile(name, &content);
    return content;
  }

  MemoryFileSystem memory_;
  FaultFileSystem files_;
};

TEST_F(FaultFileSystemTest, ForwardsWhatIsNotMadeToFail) {
  memory_.Put("Base\\X.Dat", "x");
  ReadStatus status;
  EXPECT_EQ(Read("Base\\X.Dat", &status), "x");
  EXPECT_EQ(status, ReadStatus::kOk);
  EXPECT_EQ(Read("Base\\Y.Dat", &status), "untouched");
  EXPECT_EQ(status, ReadStatus::kCannotOpen);
  EXPECT_EQ(files_.ReplaceFile("Base\\W1.Dat", "new"), WriteStatus::kOk);
  EXPECT_EQ(memory_.Contents("Base\\W1.Dat"), "new");
  EXPECT_NE(files_.LockBase(), nullptr);
  EXPECT_EQ(files_.calls(), (std::vector<std::string>{
                                "read Base\\X.Dat", "read Base\\Y.Dat: cannot open",
                                "replace Base\\W1.Dat", "lock", "unlock"}));
}

TEST_F(FaultFileSystemTest, FailsChosenNamesAfterTheCallsLetThrough) {
  memory_.Put("Base\\Words.Dat", "old");
  files_.FailRead("base/words.dat", ReadStatus::kReadFailed, 1);
  files_.FailWrite("BASE\\WORDS.DAT", WriteStatus::kWriteFailed, 1);
  ReadStatus status;
  EXPECT_EQ(Read("Base\\Words.Dat", &status), "old");
  EXPECT_EQ(Read("Base\\Words.Dat", &status), "untouched");
  EXPECT_EQ(status, ReadStatus::kReadFailed);
  EXPECT_EQ(files_.ReplaceFile("Base\\Words.Dat", "first"), WriteStatus::kOk);
  EXPECT_EQ(files_.ReplaceFile("Base\\Words.Dat", "second"), WriteStatus::kWriteFailed);
  EXPECT_EQ(files_.ReplaceFile("Base\\W2.Dat", "other"), WriteStatus::kOk);
  EXPECT_EQ(memory_.Contents("Base\\Words.Dat"), "first");
  EXPECT_EQ(files_.writes_of("Base\\Words.Dat"), 1);
  EXPECT_EQ(files_.calls().back(), "replace Base\\W2.Dat");
  EXPECT_EQ(files_.calls()[3], "replace Base\\Words.Dat: write failed");

  files_.ClearFaults();
  EXPECT_EQ(files_.ReplaceFile("Base\\Words.Dat", "third"), WriteStatus::kOk);
  EXPECT_EQ(memory_.Contents("Base\\Words.Dat"), "third");
}

TEST_F(FaultFileSystemTest, FailsOnlyTheNthCallOfAName) {
  memory_.Put("Base\\W1.Dat", "w1");
  files_.FailNthRead("base/w1.dat", 2, ReadStatus::kReadFailed);
  files_.FailNthWrite("Base\\W1.Dat", 1);
  ReadStatus status;
  EXPECT_EQ(Read("Base\\W1.Dat", &status), "w1");
  EXPECT_EQ(Read("Base\\W1.Dat", &status), "untouched");
  EXPECT_EQ(status, ReadStatus::kReadFailed);
  EXPECT_EQ(Read("Base\\W1.Dat", &status), "w1");
  EXPECT_EQ(files_.ReplaceFile("Base\\W1.Dat", "a"), WriteStatus::kCannotCreate);
  EXPECT_EQ(files_.ReplaceFile("Base\\W1.Dat", "b"), WriteStatus::kOk);
  EXPECT_EQ(memory_.Contents("Base\\W1.Dat"), "b");
}

TEST_F(FaultFileSystemTest, TellsWhetherEveryAccessWasUnderTheLock) {
  memory_.Put("Base\\X.Dat", "x");
  ReadStatus status;
  {
    const auto lock = files_.LockBase();
    Read("Base\\X.Dat", &status);
  }
  EXPECT_TRUE(AllUnderLock(files_.calls()));
  Read("Base\\X.Dat", &status);
  EXPECT_FALSE(AllUnderLock(files_.calls()));
}

TEST_F(FaultFileSystemTest, FailsEveryWriteAfterTheFirstN) {
  files_.FailWriteAfter(2, WriteStatus::kCannotCreate);
  EXPECT_EQ(files_.ReplaceFile("Base\\W1.Dat", "1"), WriteStatus::kOk);
  EXPECT_EQ(files_.ReplaceFile("Base\\Words.Dat", "2"), WriteStatus::kOk);
  EXPECT_EQ(files_.ReplaceFile("Base\\Words.Dat", "3"), WriteStatus::kCannotCreate);
  EXPECT_EQ(files_.ReplaceFile("Base\\W2.Dat", "4"), WriteStatus::kCannotCreate);
  EXPECT_EQ(memory_.Contents("Base\\Words.Dat"), "2");
  EXPECT_EQ(memory_.Contents("Base\\W2.Dat"), std::nullopt);
}

TEST_F(FaultFileSystemTest, RefusesTheLock) {
  files_.RefuseLock();
  EXPECT_EQ(files_.LockBase(), nullptr);
  EXPECT_EQ(memory_.locks_held(), 0);
  EXPECT_EQ(files_.calls(), std::vector<std::string>{"lock: refused"});
}

}  // namespace
}  // namespace besedka::test_support
