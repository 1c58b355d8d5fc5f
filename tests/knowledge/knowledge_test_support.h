// Helpers of the teaching tests: reading a file's content as a source, the
// pairs it holds, and the fixtures.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "knowledge/input_text.h"
#include "knowledge/teaching.h"
#include "text/cp1251.h"

namespace besedka::knowledge::test {

inline std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(BESEDKA_SOURCE_DIR) + "/tests/knowledge/fixtures/" + name,
                   std::ios::binary);
  EXPECT_TRUE(in) << name;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline ReadResult ReadContent(const std::string& content, const std::string& name = "input") {
  std::istringstream in(content);
  return ReadSource(in, name, content.size());
}

// Reads content that must be understood.
inline TeachingSource SourceOf(const std::string& content, const std::string& name = "input") {
  ReadResult result = ReadContent(content, name);
  EXPECT_EQ(result.status, RunStatus::kDone) << result.error;
  return std::move(result.source);
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// (what was said, its answer) for every utterance that answers one, both
// with text, as UTF-8.
inline Pairs PairsOf(const TeachingSource& source) {
  Pairs pairs;
  for (const Utterance& answer : source.utterances) {
    if (answer.answers == kNone || answer.without_text) continue;
    const Utterance& said = source.utterances[answer.answers];
    if (said.without_text) continue;
    pairs.emplace_back(Cp1251ToUtf8(source.TextOf(said)), Cp1251ToUtf8(source.TextOf(answer)));
  }
  return pairs;
}

// That the long utterance was read only so far (still too long to be
// taught), and the file on after it, to its last pair.
inline void ExpectCutAndReadOn(const TeachingSource& source, std::size_t long_utterance,
                               const std::pair<std::string, std::string>& last_pair) {
  ASSERT_LT(long_utterance, source.utterances.size());
  EXPECT_LE(source.utterances[long_utterance].text_size, kLongestItemRead);
  EXPECT_GT(source.utterances[long_utterance].text_size, kLongestTaughtText);
  const Pairs pairs = PairsOf(source);
  ASSERT_FALSE(pairs.empty());
  EXPECT_EQ(pairs.back(), last_pair);
}

inline std::vector<std::string> SpeakerNames(const TeachingSource& source) {
  std::vector<std::string> names;
  for (const SourceSpeaker& speaker : source.speakers) names.push_back(speaker.name);
  return names;
}

inline std::uint64_t Passed(const PassCounts& counts, PassReason reason) {
  return counts[static_cast<std::size_t>(reason)];
}

}  // namespace besedka::knowledge::test
