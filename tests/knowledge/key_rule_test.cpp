// The key rule measured on real dialogue: everyday_dialogues.txt (about 300
// lines of everyday Russian conversation) is taught into a base that knows
// nothing else, and phrases go through the real engine. Two properties must
// hold: a taught phrase, typed as people type it (any letter case, with or
// without its end punctuation), finds its own key; and phrases that share
// words with the taught ones without holding any of them (their words
// recombined) are not answered from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/line_store.h"
#include "engine/dialogue.h"
#include "engine/key_line.h"
#include "fixed_date_time.h"
#include "knowledge/teaching.h"
#include "knowledge/utterance_text.h"
#include "knowledge_test_support.h"
#include "small_base.h"
#include "memory_file_system.h"
#include "scripted_random.h"

namespace besedka::knowledge::test {
namespace {

using besedka::test_support::MemoryFileSystem;

std::string CyrLower(std::string text) {
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0xC0 && byte <= 0xDF) c = static_cast<char>(byte + 0x20);
    if (byte == 0xA8) c = static_cast<char>(0xB8);
  }
  return text;
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string Join(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// The words of a phrase without the punctuation around them: what a
// recombined phrase is made of.
std::string Bare(const std::string& word) {
  std::size_t first = 0;
  while (first < word.size() && !IsWordCharacter(word[first])) ++first;
  std::size_t last = word.size();
  while (last > first && !IsWordCharacter(word[last - 1])) --last;
  return word.substr(first, last - first);
}

class KeyRuleTest : public ::testing::Test {
 protected:
  KeyRuleTest() : dialogue_(memory_, random_, clock_) {
    test_support::PutKnownAnswersBase(memory_);
    const TeachingSource source = SourceOf(Fixture("everyday_dialogues.txt"));
    const TeachResult result = Teach(memory_, {source}, {});
    EXPECT_EQ(result.status, RunStatus::kDone) << result.error;
    LineStore store(&memory_);
    store.LoadFromFile("Base\\Words.Dat");
    for (int i = 1; i < store.Count(); ++i) {
      const std::string& line = store.Get(i);
      const auto caret = static_cast<std::size_t>(CaretIndex(line));
      keys_.push_back(line.substr(0, caret));
      std::string_view replies = std::string_view(line).substr(caret + 1);
      for (std::size_t end; (end = replies.find(';')) != std::string_view::npos;
           replies.remove_prefix(end + 1)) {
        replies_of_[keys_.back()].insert(std::string(replies.substr(0, end)));
      }
    }
    for (const Utterance& utterance : source.utterances) {
      phrases_.emplace_back(source.TextOf(utterance));
    }
  }

  // The reply to a phrase typed on a fresh start of the program.
  std::string Reply(const std::string& typed) {
    Dialogue dialogue(memory_, random_, clock_);
    const SayOutcome outcome = dialogue.Say(typed);
    EXPECT_TRUE(outcome.completed) << outcome.error;
    return dialogue.State().reply;
  }

  bool FromTaughtKey(const std::string& reply) const {
    for (const auto& [key, replies] : replies_of_) {
      if (replies.count(reply) != 0) return true;
    }
    return false;
  }

  MemoryFileSystem memory_;
  test_support::ScriptedRandom random_;
  test_support::FixedDateTime clock_;
  Dialogue dialogue_;
  std::vector<std::string> keys_;
  std::map<std::string, std::set<std::string>> replies_of_;
  std::vector<std::string> phrases_;  // every utterance of the corpus
};

TEST_F(KeyRuleTest, TaughtPhrasesAreFoundAsPeopleTypeThem) {
  ASSERT_GT(keys_.size(), 150u);
  int tries = 0;
  int found = 0;
  for (const std::string& key : keys_) {
    const std::string lower = CyrLower(key);
    std::string capitalized = lower;
    capitalized[0] = key[0];
    for (const std::string& typed : {lower, key, lower + "?", capitalized + "!", capitalized + "."}) {
      ++tries;
      const std::string reply = Reply(typed);
      if (replies_of_[key].count(reply) != 0) {
        ++found;
      } else {
        ADD_FAILURE() << Cp1251ToUtf8(typed) << " got " << Cp1251ToUtf8(reply);
      }
    }
  }
  std::cout << "taught keys: " << keys_.size() << "; typed forms that found their own key: "
            << found << " of " << tries << "\n";
  EXPECT_EQ(found, tries);
}

TEST_F(KeyRuleTest, PhrasesThatOnlyShareWordsAreNotAnswered) {
  // Probes: the first words of one phrase and the last words of another,
  // as a person would type them; those that hold a taught phrase whole are
  // left out (a taught phrase may rightly answer them).
  std::vector<std::vector<std::string>> words;
  for (const std::string& phrase : phrases_) {
    std::vector<std::string> bare;
    for (const std::string& word : Words(CyrLower(phrase))) bare.push_back(Bare(word));
    if (bare.size() >= 2) words.push_back(bare);
  }
  std::set<std::string> probes;
  for (std::size_t i = 0; i < words.size(); ++i) {
    for (std::size_t step : {1u, 7u, 31u}) {
      const std::vector<std::string>& a = words[i];
      const std::vector<std::string>& b = words[(i + step) % words.size()];
      for (std::size_t cut_a = 1; cut_a < a.size(); ++cut_a) {
        std::vector<std::string> probe(a.begin(), a.begin() + static_cast<long>(cut_a));
        probe.insert(probe.end(), b.begin() + static_cast<long>(b.size() / 2), b.end());
        probes.insert(Join(probe));
      }
    }
  }
  int measured = 0;
  int answered = 0;
  for (const std::string& probe : probes) {
    bool holds_taught = false;
    for (const std::string& key : keys_) {
      holds_taught = holds_taught || (" " + probe + " ").find(" " + CyrLower(key) + " ") != std::string::npos;
    }
    if (holds_taught) continue;
    ++measured;
    const std::string reply = Reply(probe);
    if (FromTaughtKey(reply)) {
      ++answered;
      std::cout << "taken over: " << Cp1251ToUtf8(probe) << " -> " << Cp1251ToUtf8(reply) << "\n";
    }
  }
  std::cout << "probes sharing words with the taught phrases: " << measured
            << "; answered from a taught key: " << answered << "\n";
  ASSERT_GT(measured, 1000);
  // At most one in two hundred.
  EXPECT_LE(answered * 200, measured);
}

}  // namespace
}  // namespace besedka::knowledge::test
