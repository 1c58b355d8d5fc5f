// Tests of reading the chat out of a .zip export: the entry chosen, and
// every way a damaged or hostile archive is refused.
#include "knowledge/chat_archive.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "knowledge_test_support.h"
#include "zip_of.h"

namespace besedka::knowledge::test {
namespace {

const std::string kChat =
    "12.03.2024, 21:15 - Оля: Ты сегодня придёшь на репетицию хора?\n"
    "12.03.2024, 21:16 - Саша: Приду, только немного опоздаю\n";

const Pairs kChatPairs = {
    {"Ты сегодня придёшь на репетицию хора?", "Приду, только немного опоздаю"}};

TEST(ChatArchiveTest, ReadsTheChatOfAnIPhoneExport) {
  // Made with Info-ZIP's zip from whatsapp_ios.txt as _chat.txt and a photo.
  const TeachingSource archived = SourceOf(Fixture("whatsapp_ios.zip"), "chat.zip");
  const TeachingSource plain = SourceOf(Fixture("whatsapp_ios.txt"));
  EXPECT_EQ(archived.kind, SourceKind::kWhatsApp);
  EXPECT_EQ(PairsOf(archived), PairsOf(plain));
  EXPECT_EQ(archived.messages, plain.messages);
}

TEST(ChatArchiveTest, ChoosesTheChatAmongTheEntries) {
  const std::string photo(3000, '\xFF');
  std::vector<ZipEntry> thousand;
  for (int i = 0; i < 1000; ++i) {
    thousand.push_back({"media/IMG-" + std::to_string(i) + ".jpg", photo, false});
  }
  thousand.push_back({"_chat.txt", kChat});
  const std::vector<std::vector<ZipEntry>> archives = {
      // Android's: the chat under its own name, beside the media.
      {{"IMG-20240312-WA0001.jpg", photo}, {"WhatsApp Chat with Оля.txt", kChat}},
      // _chat.txt wins over other text files, in a folder too.
      {{"notes.txt", "Список покупок\nхлеб\n"}, {"Export/_chat.txt", kChat, false}},
      // A thousand entries before the chat.
      thousand,
      // A name that climbs out of the folder is only compared, never used
      // as a path: nothing of an archive is written anywhere.
      {{"../../_chat.txt", kChat}},
  };
  for (const std::vector<ZipEntry>& entries : archives) {
    // In the ZIP64 form too, as archivers write an export past 4 GiB.
    for (const bool zip64 : {false, true}) {
      const TeachingSource source = SourceOf(ZipOf(entries, zip64), "chat.zip");
      EXPECT_EQ(source.kind, SourceKind::kWhatsApp) << entries.back().name << zip64;
      EXPECT_EQ(PairsOf(source), kChatPairs) << entries.back().name << zip64;
    }
  }
}

// A stream that cannot seek, as standard input from a pipe.
class PipeBuffer : public std::streambuf {
 public:
  explicit PipeBuffer(std::string bytes) : bytes_(std::move(bytes)) {
    setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
  }

 private:
  std::string bytes_;
};

TEST(ChatArchiveTest, DamagedOrHostileArchivesAreRefused) {
  const std::string whole = ZipOf({{"_chat.txt", kChat}});
  const std::string big(1 << 20, 'a');
  ZipEntry bomb{"_chat.txt", kChat};
  bomb.said_size = 4000000000;  // far more than its bytes can inflate to
  // Inflating stops at the size the directory gives.
  ZipEntry more_than_said{"_chat.txt", std::string(1 << 20, 'a')};
  more_than_said.said_size = (1 << 20) / 10;
  ZipEntry wrong_crc{"_chat.txt", kChat};
  wrong_crc.said_crc = 12345;
  ZipEntry encrypted{"_chat.txt", kChat};
  encrypted.flags = 1;
  std::string cut_in_data = whole;
  cut_in_data[40] ^= 0x55;  // a byte of the deflated text
  // A ZIP64 record that claims two million entries, on this disk and in all.
  std::string crowded = ZipOf({{"_chat.txt", kChat}}, true);
  const std::size_t record = crowded.find("PK\x06\x06");
  for (const std::size_t field : {record + 24, record + 32}) {
    crowded.replace(field, 8, std::string("\x80\x84\x1E\0\0\0\0\0", 8));
  }
  struct Case {
    const char* what;
    std::string archive;
    std::string error;
  };
  const Case cases[] = {
      {"cut in half", whole.substr(0, whole.size() / 2), "is damaged or cut short"},
      {"a byte changed", cut_in_data, "is damaged or cut short"},
      {"a size its bytes cannot hold", ZipOf({bomb}),
       "gives its chat text a size its bytes cannot hold (a zip bomb?)"},
      {"more than it says", ZipOf({more_than_said}),
       "holds more than its directory says (a zip bomb?)"},
      {"a wrong CRC", ZipOf({wrong_crc}), "is damaged or cut short"},
      {"encrypted", ZipOf({encrypted}), "is encrypted"},
      {"two million entries", crowded, "holds more than a million files"},
      {"no text", ZipOf({{"IMG-1.jpg", big}}),
       "holds no chat text (neither _chat.txt nor a .txt file)"},
      {"two texts", ZipOf({{"a.txt", kChat}, {"b.txt", kChat}}),
       "holds several .txt files and no _chat.txt: unpack it and name the chat's"},
  };
  for (const Case& c : cases) {
    const ReadResult result = ReadContent(c.archive, "chat.zip");
    EXPECT_EQ(result.status, RunStatus::kFailed) << c.what;
    EXPECT_EQ(result.error, "chat.zip: the .zip archive " + c.error) << c.what;
  }

  PipeBuffer pipe(whole);
  std::istream in(&pipe);
  const ReadResult piped = ReadSource(in, "-", 0);
  EXPECT_EQ(piped.status, RunStatus::kFailed);
  EXPECT_EQ(piped.error,
            "-: it is a .zip archive, which is read only from a file, not from a pipe nor from "
            "inside another archive");
}

}  // namespace
}  // namespace besedka::knowledge::test
