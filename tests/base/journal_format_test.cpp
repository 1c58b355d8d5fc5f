// The journal's bytes: entries read back as written, and every way a file
// can end after a crash or damage told apart.
#include "base/journal_format.h"

#include "base/line_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace besedka {
namespace {

JournalEntry SampleEntry(std::string_view added) {
  FileChanges words{"Base\\Words.Dat", ContentDigest{120, 7, 9}, {}};
  words.changes.push_back({LineChange::Kind::kAdd, 0, std::string(added)});
  words.changes.push_back({LineChange::Kind::kDelete, 3, {}});
  words.changes.push_back({LineChange::Kind::kAdd, 0, "КЛЮЧ^Ответ;"});
  words.changes.push_back({LineChange::Kind::kMoveToEnd, 1, "Ещё ответ;"});
  FileChanges statements{"Base\\W2.Dat", ContentDigest{5, 1, 2}, {}};
  statements.changes.push_back({LineChange::Kind::kAdd, 0, ""});
  return {words, statements};
}

std::string Journal(const std::vector<JournalEntry>& entries) {
  std::string bytes = EncodeJournalHeader(0x1122334455667788ULL);
  for (const JournalEntry& entry : entries) bytes += EncodeJournalEntry(entry);
  return bytes;
}

TEST(JournalFormatTest, EntriesReadBackAsWrittenFromTheStartOrFromAnyEntry) {
  const std::vector<JournalEntry> entries = {SampleEntry("ПРИВЕТ^"), SampleEntry(""),
                                             SampleEntry(std::string(70000, 'x'))};
  const std::string bytes = Journal(entries);
  const DecodedJournal whole = DecodeJournal(bytes, 0);
  EXPECT_EQ(whole.end, JournalEnd::kWhole);
  EXPECT_EQ(whole.entries, entries);
  EXPECT_EQ(whole.whole_end, bytes.size());
  EXPECT_EQ(whole.generation, 0x1122334455667788ULL);

  // A reader that has the header and the first entry reads on from there.
  const std::size_t second = kJournalHeaderSize + EncodeJournalEntry(entries[0]).size();
  const DecodedJournal tail = DecodeJournal(std::string_view(bytes).substr(second), second);
  EXPECT_EQ(tail.end, JournalEnd::kWhole);
  EXPECT_EQ(tail.entries, std::vector<JournalEntry>(entries.begin() + 1, entries.end()));
  EXPECT_EQ(tail.whole_end, bytes.size());
}

TEST(JournalFormatTest, HowAJournalEndsIsToldApart) {
  const std::string one = EncodeJournalEntry(SampleEntry("ОДИН^"));
  const std::string two = EncodeJournalEntry(SampleEntry("ДВА^"));
  const std::string header = EncodeJournalHeader(42);
  std::string flipped_second = header + one + two;
  flipped_second[header.size() + one.size() + 20] ^= 0x01;
  std::string flipped_first = header + one + two;
  flipped_first[header.size() + 20] ^= 0x01;
  std::string flipped_first_then_zeros = header + one + std::string(300, '\0');
  flipped_first_then_zeros[header.size() + 20] ^= 0x01;

  const struct {
    const char* what;
    std::string bytes;
    JournalEnd end;
    std::size_t entries;
    std::size_t whole_end;
  } cases[] = {
      {"empty file", "", JournalEnd::kWhole, 0, 0},
      {"header only", header, JournalEnd::kWhole, 0, header.size()},
      {"header cut", header.substr(0, 10), JournalEnd::kTorn, 0, 0},
      {"zeros where the header was", std::string(40, '\0'), JournalEnd::kTorn, 0, 0},
      {"not a journal", "{\\rtf1 hello}" + std::string(30, ' '), JournalEnd::kBad, 0, 0},
      {"last entry cut in its length", header + one + two.substr(0, 3), JournalEnd::kTorn, 1,
       header.size() + one.size()},
      {"last entry cut in its payload", header + one + two.substr(0, two.size() - 1),
       JournalEnd::kTorn, 1, header.size() + one.size()},
      {"last entry's checksum fails", flipped_second, JournalEnd::kTorn, 1,
       header.size() + one.size()},
      {"zeros after the last entry", header + one + std::string(64, '\0'), JournalEnd::kTorn, 1,
       header.size() + one.size()},
      // Every append but the last was synced before the next began: damage
      // to one of them is no crash's.
      {"a damaged entry, then zeros", flipped_first_then_zeros, JournalEnd::kBad, 0,
       header.size()},
      {"a damaged entry in the middle", flipped_first, JournalEnd::kBad, 0, header.size()},
  };
  for (const auto& c : cases) {
    const DecodedJournal decoded = DecodeJournal(c.bytes, 0);
    EXPECT_EQ(decoded.end, c.end) << c.what;
    EXPECT_EQ(decoded.entries.size(), c.entries) << c.what;
    EXPECT_EQ(decoded.whole_end, c.whole_end) << c.what;
  }
}

TEST(JournalFormatTest, ChangesApplyAsTheLineStoreMakesThem) {
  LineStore store;
  for (const char* line : {"Фразы", "А^", "Б^", "В^"}) store.Add(line);
  ApplyLineChanges(store, {{LineChange::Kind::kDelete, 1, {}},
                           {LineChange::Kind::kAdd, 0, "А^Да;"},
                           {LineChange::Kind::kDelete, 9, {}},
                           {LineChange::Kind::kMoveToEnd, 9, "Нет;"},
                           {LineChange::Kind::kMoveToEnd, 1, "Нет;"},
                           {LineChange::Kind::kDelete, 0, {}}});
  EXPECT_EQ(store.Lines(), (std::vector<std::string>{"В^", "А^Да;", "Б^Нет;"}));
}

}  // namespace
}  // namespace besedka
