// Tests that reading and teaching give the same, byte for byte, on one
// thread and on many: what a file holds, the taught file, the figures, a
// dry run's lines, over inputs
// of every kind and of sizes that cut the work into many parts (a
// conversation, a message of several lines or a reply going across where
// the parts meet), the empty input, and a run stopped part way.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/line_store.h"
#include "engine/normalize.h"
#include "knowledge/knowledge_merge.h"
#include "knowledge/ordered_work.h"
#include "knowledge/teaching.h"
#include "knowledge_test_support.h"
#include "memory_file_system.h"
#include "small_base.h"
#include "text/cp1251.h"

namespace besedka::knowledge::test {
namespace {

using besedka::test_support::MemoryFileSystem;

// Everyday words; the phrases of the inputs are made of them, from a pool
// small enough that keys come again with other replies.
const char* const kWords[] = {"привет", "как", "дела", "сегодня", "завтра", "кино", "пойдём",
                              "гулять", "погода", "хорошая", "очень", "устал", "кофе", "чай",
                              "вечером", "друзья", "мама", "море", "отпуск", "поезд", "книга",
                              "фильм", "музыка", "театр", "футбол", "экзамен", "врач", "праздник"};

class Phrases {
 public:
  std::string Next() {
    const std::uint32_t pick = Random() % 100000;  // the pool's phrase
    std::uint32_t state = pick * 2654435761u + 1;
    std::string phrase;
    for (std::uint32_t words = 2 + pick % 7; words > 0; --words) {
      state = state * 1103515245u + 12345u;
      phrase += (phrase.empty() ? "" : " ") + std::string(kWords[(state >> 8) % std::size(kWords)]);
    }
    if (pick % 97 == 0) phrase += " ok";  // Latin letters: no key
    return phrase + ".?!"[pick % 3];
  }
  std::uint32_t Random() { return seed_ = seed_ * 1664525u + 1013904223u; }

 private:
  std::uint32_t seed_ = 7;
};

// Dialogues of nine lines, a blank line between them; every tenth is the
// one before again, which teaches nothing new.
std::string DialogueText(int lines) {
  Phrases phrases;
  std::string text;
  std::string dialogue;
  for (int i = 0; i < lines; ++i) {
    if (i % 90 == 89) {
      text += dialogue;
      i += 8;
    } else if (i % 9 == 8) {
      text += dialogue + "\n";
      dialogue.clear();
    } else {
      dialogue += "— " + phrases.Next() + "\n";
    }
  }
  return text + dialogue;
}

// Two people, now and then a message of several lines, the same person's
// messages joined within two minutes, a photo, a deleted message, a notice,
// an edited message, a silence of hours.
std::string WhatsAppText(int messages, long minutes = 0) {
  Phrases phrases;
  std::string text;
  char header[64];
  for (int i = 0; i < messages; ++i) {
    const std::uint32_t r = phrases.Random();
    minutes += r % 50 == 0 ? 300 : r % 3 == 0 ? 1 : 4;
    std::snprintf(header, sizeof header, "%02ld.%02ld.2024, %02ld:%02ld - ", 1 + minutes / 1440 % 28,
                  1 + minutes / 40320 % 12, minutes / 60 % 24, minutes % 60);
    text += header;
    text += (r >> 4) % 3 == 0 ? "Саша: " : "Оля: ";
    const std::uint32_t kind = (r >> 8) % 60;
    text += kind == 0   ? "<Медиа файлы удалены>"
            : kind == 1 ? "Это сообщение удалено"
            : kind == 2 ? "\u200e" + phrases.Next()  // the iPhone's mark of a notice
            : kind == 3 ? phrases.Next() + " <Сообщение изменено>"
                        : phrases.Next();
    if ((r >> 12) % 5 == 0) text += "\n" + phrases.Next();
    text += '\n';
  }
  return text;
}

// A chat whose every tenth message replies to one far above.
std::string TelegramJson(int messages) {
  Phrases phrases;
  std::string json = "{\"name\": \"Оля\", \"type\": \"personal_chat\", \"id\": 1, \"messages\": [\n";
  long time = 1700000000;
  for (int i = 1; i <= messages; ++i) {
    const std::uint32_t r = phrases.Random();
    time += r % 40 == 0 ? 20000 : 90;
    json += "{\"id\": " + std::to_string(i) + ", \"type\": \"message\", \"date_unixtime\": \"" +
            std::to_string(time) + "\", \"from\": \"" + ((r >> 4) % 2 ? "Оля" : "Саша") +
            "\", \"from_id\": \"" + ((r >> 4) % 2 ? "user1" : "user2") + "\", ";
    if (i % 10 == 0 && i > 300) json += "\"reply_to_message_id\": " + std::to_string(i - 297) + ", ";
    json += "\"text\": \"" + phrases.Next() + "\"}" + (i < messages ? ",\n" : "\n");
  }
  return json + "]}\n";
}

// What a run gave: its figures and lists, and the knowledge file after it.
std::string Outcome(const TeachResult& result, const MemoryFileSystem& memory) {
  std::ostringstream out;
  out << static_cast<int>(result.status) << " " << result.error << "\n"
      << result.pairs_read << " " << result.keys_added << " " << result.replies_added << " "
      << result.replies_known << " " << result.keys_hidden << "\n";
  for (const std::uint64_t count : result.passed_over) out << count << " ";
  for (const auto& [line, text] : result.changed_lines) out << "\n" << line << ":" << text;
  for (const TeachResult::HiddenKey& h : result.hidden) {
    out << "\n" << h.line << " " << h.key << " by " << h.by_line << " " << h.by_key;
  }
  out << "\n" << memory.Contents("Base\\Words.Dat").value_or("(none)");
  return out.str();
}

// The knowledge file of the runs: keys that the phrases hold, so that new
// keys go above and below them, and keys that hold some of the phrases
// below a key that these hold, so that those are hidden.
MemoryFileSystem KnowledgeBase() {
  std::vector<std::string> lines = {"СЛОВА", "КИНО^Люблю кино.;", "КАК ДЕЛА^Хорошо.;",
                                    "ДЕЛА^Дела идут.;", "ЧАЙ ИЛИ КОФЕ^Чай.;"};
  Phrases phrases;
  for (int i = 0; i < 400; ++i) {
    const std::string phrase = phrases.Next();
    if (phrase.find("кино") == std::string::npos) continue;
    lines.push_back("ОЙ " + Cp1251ToUtf8(CyrUpper(Utf8ToCp1251(phrase))) + " ОЙ^Ой.;");
  }
  MemoryFileSystem memory;
  test_support::KnownAnswersBase().With("Words.Dat", lines).PutInto(memory);
  return memory;
}

class ParallelTeachingTest : public ::testing::Test {
 protected:
  ~ParallelTeachingTest() override { SetTeachingThreads(0); }

  // The outcome of reading the contents and teaching them, with this many
  // threads: what the sources hold, what the run gave.
  static std::string TaughtWith(std::size_t threads, const std::vector<std::string>& contents,
                                bool dry_run) {
    SetTeachingThreads(threads);
    std::vector<TeachingSource> sources;
    std::string read;
    for (const std::string& content : contents) {
      sources.push_back(SourceOf(content));
      const TeachingSource& source = sources.back();
      read += std::to_string(source.messages) + " " + std::to_string(source.utterances.size()) + " " +
              std::to_string(source.text.size()) + ":";
      for (const SourceSpeaker& speaker : source.speakers) {
        read += " " + speaker.name + " " + std::to_string(speaker.messages);
      }
      read += "\n";
    }
    MemoryFileSystem memory = KnowledgeBase();
    TeachOptions options;
    options.dry_run = dry_run;
    return read + Outcome(Teach(memory, sources, options), memory);
  }
};

TEST_F(ParallelTeachingTest, ManyThreadsTeachTheSameAsOne) {
  struct Case {
    const char* what;
    std::vector<std::string> contents;
  };
  const Case cases[] = {
      {"dialogues, many parts", {DialogueText(45000)}},
      {"WhatsApp, messages of several lines", {WhatsAppText(40000)}},
      {"Telegram, replies far above", {TelegramJson(36000)}},
      {"Telegram, a batch of messages and one more", {TelegramJson(4097)}},
      {"all three at once", {DialogueText(20000), WhatsAppText(20000), TelegramJson(20000)}},
      {"a stretch and a line more", {DialogueText(16385)}},
      {"a batch of messages and one more", {WhatsAppText(4097)}},
      {"small files", {Fixture("everyday_dialogues.txt"), Fixture("whatsapp_group.txt"),
                       Fixture("telegram_account.json")}},
      {"the empty input", {""}},
  };
  for (const Case& c : cases) {
    for (const bool dry_run : {false, true}) {
      const std::string serial = TaughtWith(1, c.contents, dry_run);
      for (const std::size_t threads : {2u, 3u, 8u, 16u}) {
        // Not EXPECT_EQ: a difference would print two files of megabytes.
        EXPECT_TRUE(TaughtWith(threads, c.contents, dry_run) == serial)
            << c.what << ", " << threads << " threads" << (dry_run ? ", dry run" : "");
      }
    }
  }
}

TEST_F(ParallelTeachingTest, TheWorkIsCutIntoManyParts) {
  // The sizes above go past several of each stage's parts: 4,096 WhatsApp
  // or Telegram messages told at a time, 16,384 utterances worked out at a time, 8,192
  // lines gathered at a time, 1,024 new keys placed by each thread.
  EXPECT_GT(SourceOf(WhatsAppText(40000)).messages, 4 * 4096u);
  const TeachingSource dialogues = SourceOf(DialogueText(45000));
  EXPECT_GT(dialogues.utterances.size(), 2 * 16384u);
  SetTeachingThreads(1);
  MemoryFileSystem memory = KnowledgeBase();
  const TeachResult result = Teach(memory, {dialogues}, {});
  EXPECT_GT(result.keys_added, 2 * 8192u);
  EXPECT_GT(result.keys_hidden, 0u);
  EXPECT_GT(result.replies_known, 0u);
}

TEST_F(ParallelTeachingTest, ChatsOfManyBatchesReadAsTheirConversationsReadAlone) {
  // Two conversations, each shorter than a batch of messages, the second
  // weeks after the first: read as one file, they fill batches.
  const std::string first = WhatsAppText(3000);
  const std::string second = WhatsAppText(3000, 200000);
  for (const std::size_t threads : {1u, 4u}) {
    SetTeachingThreads(threads);
    Pairs apart = PairsOf(SourceOf(first));
    const Pairs second_pairs = PairsOf(SourceOf(second));
    apart.insert(apart.end(), second_pairs.begin(), second_pairs.end());
    const TeachingSource whole = SourceOf(first + second);
    EXPECT_EQ(whole.messages, 6000u);
    EXPECT_TRUE(PairsOf(whole) == apart) << threads << " threads";
  }
  // The same of a Telegram account's two chats, each of a few batches,
  // replies going across them.
  const std::string chat = TelegramJson(9000);
  for (const std::size_t threads : {1u, 4u}) {
    SetTeachingThreads(threads);
    Pairs apart = PairsOf(SourceOf(chat));
    const Pairs again = apart;
    apart.insert(apart.end(), again.begin(), again.end());
    const TeachingSource account = SourceOf("{\"chats\": {\"list\": [" + chat + "," + chat + "]}}");
    EXPECT_EQ(account.messages, 18000u);
    EXPECT_TRUE(PairsOf(account) == apart) << threads << " threads";
  }
}

// A sink that fails after some lines, as a writer whose disk fills up.
class FailingSink : public LineSink {
 public:
  explicit FailingSink(std::size_t lines) : left_(lines) {}
  void Line(std::string_view text) override {
    if (left_-- == 0) throw std::runtime_error("the disk is full");
    lines.emplace_back(text);
  }
  std::vector<std::string> lines;

 private:
  std::size_t left_;
};

TEST_F(ParallelTeachingTest, AWriteThatFailsPartWayStopsTheSameAndCancelWritesNothing) {
  const TeachingSource source = SourceOf(DialogueText(45000));
  TaughtKnowledge taught;
  for (const Utterance& answer : source.utterances) {
    if (answer.answers != kNone) {
      taught.AddPhrase(source.TextOf(source.utterances[answer.answers]), source.TextOf(answer));
    }
  }
  taught.Finish();
  std::optional<std::vector<std::string>> serial;
  for (const std::size_t threads : {1u, 8u}) {
    SetTeachingThreads(threads);
    MemoryFileSystem memory = KnowledgeBase();
    LineStore store(&memory);
    store.LoadFromFile("Base\\Words.Dat");
    MergeResult merged;
    const NewKeyLines added = MergeIntoLines(store, taught, &merged);
    FailingSink sink(20000);
    EXPECT_THROW(WriteMergedLines(store, taught, added, sink), std::runtime_error) << threads;
    ASSERT_EQ(sink.lines.size(), 20000u);
    if (!serial) serial = sink.lines;
    EXPECT_TRUE(sink.lines == *serial) << threads << " threads";
  }

  // Cancelled at the first report, while the stretches after it are worked
  // out on many threads.
  SetTeachingThreads(8);
  MemoryFileSystem memory = KnowledgeBase();
  const std::optional<std::string> before = memory.Contents("Base\\Words.Dat");
  std::atomic<bool> cancel{false};
  RunControl control;
  control.cancel = &cancel;
  std::uint64_t cancelled_at = 0;
  control.on_progress = [&](const Progress& p) {
    if (!cancel) cancelled_at = p.done;
    cancel = true;
  };
  EXPECT_EQ(Teach(memory, {SourceOf(DialogueText(150000))}, {}, control).status, RunStatus::kCancelled);
  EXPECT_LT(cancelled_at, 100000u);
  EXPECT_EQ(memory.Contents("Base\\Words.Dat"), before);
}

}  // namespace
}  // namespace besedka::knowledge::test
