// The changes to the knowledge file, and their one careful save.
#include "knowledge/knowledge_corrections.h"

#include <cstdio>
#include <utility>

#include "base/base_files.h"
#include "base/file_system.h"
#include "base/save_if_unchanged.h"
#include "engine/key_line.h"
#include "text/cp1251.h"

namespace besedka {
namespace {

std::string CodePointName(char32_t code_point) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code_point));
  return name;
}

// The replies of line with the written text, that can be changed.
std::vector<KeyLineReply> RepliesWritten(std::string_view line, std::string_view written) {
  std::vector<KeyLineReply> found;
  for (const KeyLineReply& reply : RepliesOf(line)) {
    if (!reply.in_key && reply.Written(line) == written) found.push_back(reply);
  }
  return found;
}

}  // namespace

CorrectionCheck CheckReplyText(std::string_view utf8) {
  if (utf8.find_first_not_of(' ') == std::string_view::npos) {
    return {CorrectionProblem::kEmpty, {}};
  }
  if (utf8.find_first_of("\r\n") != std::string_view::npos) {
    return {CorrectionProblem::kLineBreak, {}};
  }
  std::string controls;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) continue;
    const std::string name = CodePointName(byte);
    if (controls.find(name) != std::string::npos) continue;
    if (!controls.empty()) controls += ", ";
    controls += name;
  }
  if (!controls.empty()) return {CorrectionProblem::kControl, controls};
  if (utf8.find(';') != std::string_view::npos) return {CorrectionProblem::kSeparator, {}};
  if (std::string missing = Cp1251Problem(utf8); !missing.empty()) {
    return {CorrectionProblem::kNotInCodePage, std::move(missing)};
  }
  return {};
}

KnowledgeCorrections::KnowledgeCorrections(std::unique_ptr<FileSystem> files)
    : files_(std::move(files)), store_(files_.get()) {}

KnowledgeCorrections::~KnowledgeCorrections() = default;

void KnowledgeCorrections::Load() {
  // Stamped before the read: a change made while it reads shows next time.
  const KnowledgeStamp stamp = StampKnowledge(*files_);
  LineStore loaded(files_.get());
  DigestSink digest;
  loaded.LoadFromFile(kWordsFile, &digest);
  TakeLoaded(std::move(loaded), digest.Digest());
  stamp_ = stamp;
}

void KnowledgeCorrections::TakeLoaded(LineStore&& store, const ContentDigest& digest) {
  store_ = std::move(store);
  folded_.Reset(store_.Lines());
  digest_ = digest;
  pending_.clear();
}

bool KnowledgeCorrections::ChangedSinceLoaded() const { return StampKnowledge(*files_) != stamp_; }

std::vector<Correction> KnowledgeCorrections::LoadAgain() {
  std::vector<Correction> again = pending_;
  Load();
  std::vector<Correction> gone;
  for (Correction& correction : again) {
    if (!Apply(correction)) gone.push_back(std::move(correction));
  }
  return gone;
}

KnowledgeMatches KnowledgeCorrections::Find(std::string_view text, std::size_t most) const {
  return folded_.Find(store_.Lines(), text, most);
}

CorrectionCheck KnowledgeCorrections::NameReply(int line, std::size_t reply,
                                                Correction& correction) const {
  const std::string& text = store_.Get(line);
  const std::vector<KeyLineReply> replies = RepliesOf(text);
  if (line < 1 || reply >= replies.size()) return {CorrectionProblem::kNoSuchReply, {}};
  if (replies[reply].in_key) return {CorrectionProblem::kReplyInKey, {}};
  correction.key = text.substr(0, static_cast<std::size_t>(CaretIndex(text)));
  correction.reply = std::string(replies[reply].Written(text));
  correction.line_before = text;
  correction.key_occurrence = KeyOccurrence(line, correction.key);
  correction.reply_occurrence = 0;
  for (std::size_t i = 0; i < reply; ++i) {
    if (!replies[i].in_key && replies[i].Written(text) == correction.reply) {
      ++correction.reply_occurrence;
    }
  }
  return {};
}

CorrectionCheck KnowledgeCorrections::RemoveReply(int line, std::size_t reply) {
  Correction correction;
  correction.kind = CorrectionKind::kRemoveReply;
  const CorrectionCheck named = NameReply(line, reply, correction);
  if (!named.ok()) return named;
  Apply(std::move(correction));
  return {};
}

CorrectionCheck KnowledgeCorrections::ChangeReply(int line, std::size_t reply,
                                                  std::string_view new_text) {
  Correction correction;
  correction.kind = CorrectionKind::kChangeReply;
  const CorrectionCheck named = NameReply(line, reply, correction);
  if (!named.ok()) return named;
  const CorrectionCheck check = CheckReplyText(new_text);
  if (!check.ok()) return check;
  correction.new_reply = Utf8ToCp1251(new_text);
  if (correction.new_reply != correction.reply) Apply(std::move(correction));
  return {};
}

CorrectionCheck KnowledgeCorrections::RemoveKey(int line) {
  const std::string& text = store_.Get(line);
  const std::int32_t caret = CaretIndex(text);
  if (line < 1 || caret < 0) return {CorrectionProblem::kNoSuchReply, {}};
  Correction correction;
  correction.kind = CorrectionKind::kRemoveKey;
  correction.key = text.substr(0, static_cast<std::size_t>(caret));
  correction.key_occurrence = KeyOccurrence(line, correction.key);
  correction.line_before = text;
  Apply(std::move(correction));
  return {};
}

bool KnowledgeCorrections::Apply(Correction correction) {
  const int line = LineNamed(correction);
  if (line < 0) return false;
  const std::string text = store_.Get(line);
  correction.key_occurrence = KeyOccurrence(line, correction.key);
  correction.line_before = text;
  if (correction.kind == CorrectionKind::kRemoveKey) {
    correction.replies = RepliesOf(text).size();
    EraseLine(line);
    pending_.push_back(std::move(correction));
    return true;
  }
  const std::vector<KeyLineReply> same = RepliesWritten(text, correction.reply);
  if (same.empty()) return false;
  // Of equal replies the one at the same place among them, else the last.
  if (correction.reply_occurrence >= same.size()) correction.reply_occurrence = same.size() - 1;
  const KeyLineReply& reply = same[correction.reply_occurrence];
  std::string changed = text;
  if (correction.kind == CorrectionKind::kRemoveReply) {
    const std::size_t end = reply.written_end < text.size() ? reply.written_end + 1 : text.size();
    changed.erase(reply.start, end - reply.start);
  } else {
    changed.replace(reply.start, reply.written_end - reply.start, correction.new_reply);
  }
  correction.key_removed =
      correction.kind == CorrectionKind::kRemoveReply && RepliesOf(changed).empty();
  if (correction.key_removed) {
    EraseLine(line);
    pending_.push_back(std::move(correction));
    return true;
  }
  SetLine(line, changed);
  pending_.push_back(std::move(correction));
  return true;
}

int KnowledgeCorrections::LineNamed(const Correction& correction) const {
  std::vector<int> candidates;
  const std::vector<std::string>& lines = store_.Lines();
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (KeyEquals(lines[i], correction.key)) candidates.push_back(static_cast<int>(i));
  }
  if (candidates.empty()) return -1;
  const auto text_of = [&](int line) -> const std::string& { return store_.Get(line); };
  // The same line where it was, unchanged; else an unchanged line with the
  // key elsewhere (lines before it were added or removed); else, with the
  // line changed meanwhile, the one at the same place among those with the
  // key, or the last of them.
  const std::size_t at = correction.key_occurrence;
  if (at < candidates.size() && text_of(candidates[at]) == correction.line_before) {
    return candidates[at];
  }
  for (const int line : candidates) {
    if (text_of(line) == correction.line_before) return line;
  }
  if (correction.kind != CorrectionKind::kRemoveKey) {
    // The one at its place if it holds the reply, else the first that does.
    if (at < candidates.size() &&
        !RepliesWritten(text_of(candidates[at]), correction.reply).empty()) {
      return candidates[at];
    }
    for (const int line : candidates) {
      if (!RepliesWritten(text_of(line), correction.reply).empty()) return line;
    }
    return -1;
  }
  return candidates[at < candidates.size() ? at : candidates.size() - 1];
}

std::size_t KnowledgeCorrections::KeyOccurrence(int line, std::string_view key) const {
  std::size_t occurrence = 0;
  for (int i = 1; i < line; ++i) {
    if (KeyEquals(store_.Get(i), key)) ++occurrence;
  }
  return occurrence;
}

void KnowledgeCorrections::SetLine(int line, std::string_view text) {
  store_.Set(line, text);
  folded_.Set(line, text);
}

void KnowledgeCorrections::EraseLine(int line) {
  store_.Delete(line);
  folded_.Erase(line);
}

CorrectionSaveResult KnowledgeCorrections::Save() {
  CorrectionSaveResult result;
  if (pending_.empty()) return result;
  try {
    const SaveIfUnchangedResult saved = SaveIfUnchanged(*files_, store_, kWordsFile, digest_);
    result.kept_copies = store_.TakeKeptCopies();
    if (saved.saved) {
      digest_ = saved.digest;
      stamp_ = StampKnowledge(*files_);
      pending_.clear();
      return result;
    }
    result.no_longer_apply = LoadAgain();
    result.status = CorrectionSaveResult::Status::kChangedMeanwhile;
  } catch (const StoreError& error) {
    result.status = CorrectionSaveResult::Status::kFailed;
    result.error = error.what();
    result.kept_copies = store_.TakeKeptCopies();
  }
  return result;
}

}  // namespace besedka
