// The all-or-nothing run: read every file, then teach what they hold in one
// load and one save of the knowledge file under the base lock.
#include "knowledge/teaching.h"

#include <algorithm>
#include <memory>

#include "base/base_files.h"
#include "base/file_system.h"
#include "base/line_store.h"
#include "engine/key_line.h"
#include "knowledge/chat_archive.h"
#include "knowledge/conversation_builder.h"
#include "knowledge/input_text.h"
#include "knowledge/key_phrase.h"
#include "knowledge/knowledge_merge.h"
#include "knowledge/ordered_work.h"
#include "knowledge/readers.h"
#include "knowledge/recognition.h"
#include "text/line_sink.h"

namespace besedka {

using knowledge::ArchivedChat;
using knowledge::CheckLooksLikeText;
using knowledge::ConversationBuilder;
using knowledge::InputBytes;
using knowledge::FactsOf;
using knowledge::KeyPhraseOf;
using knowledge::kLinesToTellKind;
using knowledge::LineReader;
using knowledge::MergeIntoLines;
using knowledge::MergeResult;
using knowledge::NewKeyLines;
using knowledge::OrderedWork;
using knowledge::ReadTelegramExport;
using knowledge::ReadTextLines;
using knowledge::RunCancelled;
using knowledge::SourceError;
using knowledge::StartsJson;
using knowledge::TaughtKnowledge;
using knowledge::TextFacts;
using knowledge::TextKindOf;
using knowledge::TeachingThreads;
using knowledge::WriteMergedLines;

namespace {

constexpr std::uint64_t kUtterancesBetweenReports = 65536;

void Count(PassCounts& counts, PassReason reason) {
  ++counts[static_cast<std::size_t>(reason)];
}

// Keeps the lines of the given numbers (ascending) out of all the lines
// of a file, given in order.
class LinesNumbered : public LineSink {
 public:
  explicit LinesNumbered(std::vector<int> wanted) : wanted_(std::move(wanted)) {}
  void Line(std::string_view text) override {
    if (next_ < wanted_.size() && wanted_[next_] == number_) {
      kept.emplace_back(number_, std::string(text));
      ++next_;
    }
    ++number_;
  }
  // The text of a line kept.
  const std::string& Text(int number) const {
    return std::lower_bound(kept.begin(), kept.end(), std::make_pair(number, std::string()))->second;
  }
  std::vector<std::pair<int, std::string>> kept;

 private:
  std::vector<int> wanted_;
  std::size_t next_ = 0;
  int number_ = 0;
};

std::string KeyOf(const std::string& line) {
  return line.substr(0, static_cast<std::size_t>(std::max(0, CaretIndex(line))));
}

// What an utterance teaches, as an answer.
struct Verdict {
  enum Outcome : std::uint8_t { kNoPair, kPassed, kTaught };
  Outcome outcome = kNoPair;
  PassReason reason = PassReason::kCount;  // when kPassed
  std::string_view phrase;                 // when kTaught: the key's phrase, its hash
  std::string_view reply;                  // and the reply
  std::uint64_t hash = 0;
};

// Utterances worked out at a time, ahead of those being taught, and the
// most threads that work them out: past some eight, the caller's thread,
// which teaches the pairs one at a time, is the slower.
constexpr std::uint32_t kStretch = 16384;
constexpr std::size_t kMostVerdictThreads = 8;

PassReason ReasonOf(KeyProblem problem);

// The verdicts of utterances begin to end of the source (see Teach).
std::vector<Verdict> VerdictsOf(const TeachingSource& source, std::uint32_t begin,
                                std::uint32_t end, const std::vector<bool>& wanted,
                                bool by_speaker, const KeyRule& rule) {
  std::vector<Verdict> verdicts(end - begin);
  // The facts of the last answer gone through: the next one mostly
  // answers it.
  std::uint32_t facts_of = kNone;
  TextFacts facts;
  for (std::uint32_t i = begin; i < end; ++i) {
    Verdict& verdict = verdicts[i - begin];
    const Utterance& answer = source.utterances[i];
    if (answer.answers == kNone || answer.without_text) continue;
    const Utterance& said = source.utterances[answer.answers];
    if (said.without_text) continue;
    verdict.outcome = Verdict::kPassed;
    if (by_speaker && !wanted[answer.speaker]) {
      verdict.reason = PassReason::kOtherSpeaker;
      continue;
    }
    const std::string_view reply = source.TextOf(answer);
    const TextFacts said_facts =
        facts_of == answer.answers ? facts : FactsOf(source.TextOf(said));
    facts = FactsOf(reply);
    facts_of = i;
    if (!facts.words_outside_links) {
      verdict.reason = PassReason::kAnswerNoWords;
      continue;
    }
    if (reply.size() > kLongestTaughtText) {
      verdict.reason = PassReason::kAnswerTooLong;
      continue;
    }
    std::string_view phrase;
    const KeyProblem problem = KeyPhraseOf(source.TextOf(said), said_facts, rule, &phrase);
    if (problem != KeyProblem::kNone) {
      verdict.reason = ReasonOf(problem);
      continue;
    }
    verdict = {Verdict::kTaught, PassReason::kCount, phrase, reply,
               TaughtKnowledge::PhraseHash(phrase)};
  }
  return verdicts;
}

PassReason ReasonOf(KeyProblem problem) {
  switch (problem) {
    case KeyProblem::kNoWords:
      return PassReason::kSaidNoWords;
    case KeyProblem::kTooShort:
      return PassReason::kKeyTooShort;
    case KeyProblem::kTooLong:
      return PassReason::kKeyTooLong;
    case KeyProblem::kLatin:
      return PassReason::kKeyLatin;
    case KeyProblem::kLink:
      return PassReason::kKeyLink;
    case KeyProblem::kCaret:
    case KeyProblem::kNone:
      break;
  }
  return PassReason::kKeyCaret;
}

// Reads a text file's lines: the first ones tell the kind, then all go to
// that kind's reader.
void ReadTextSource(InputBytes& input, ConversationBuilder& builder, TeachingSource& source) {
  std::vector<std::string> first_lines;
  std::unique_ptr<LineReader> reader;
  const auto choose_reader = [&] {
    source.kind = TextKindOf(first_lines);
    switch (source.kind) {
      case SourceKind::kWhatsApp:
        reader = MakeWhatsAppReader(builder);
        break;
      case SourceKind::kConversationLog:
        reader = MakeLogReader(builder);
        break;
      default:
        reader = MakeDialogueReader(builder);
        break;
    }
    for (std::size_t i = 0; i < first_lines.size(); ++i) {
      reader->Line(first_lines[i], static_cast<std::uint32_t>(i + 1));
    }
    first_lines.clear();
    first_lines.shrink_to_fit();
  };
  ReadTextLines(input, [&](std::string_view line, std::uint32_t number) {
    if (reader) {
      reader->Line(line, number);
      return;
    }
    first_lines.emplace_back(line);
    if (first_lines.size() == kLinesToTellKind) choose_reader();
  });
  if (!reader) choose_reader();
  reader->Finish();
}

}  // namespace

ReadResult ReadSource(std::istream& in, const std::string& name, std::uint64_t size,
                      const RunControl& control) {
  ReadResult result;
  result.source.name = name;
  // Room for what a file of this size can hold (an utterance's text is
  // never longer than the bytes it was read from, and a message takes some
  // tens of bytes), so that neither list is copied as it grows; the memory
  // is the system's until it is written.
  result.source.text.reserve(size);
  result.source.utterances.reserve(size / 64);
  // A .zip archive is read for the chat text in it.
  std::unique_ptr<ArchivedChat> archived;
  try {
    archived = ArchivedChat::OpenIfArchive(in);
    InputBytes input(archived ? archived->Text() : in, control, archived ? archived->Size() : size);
    const std::string_view head = input.Head();
    CheckLooksLikeText(head);
    ConversationBuilder builder(result.source);
    if (StartsJson(head)) {
      result.source.kind = SourceKind::kTelegram;
      ReadTelegramExport(input, builder);
    } else {
      ReadTextSource(input, builder, result.source);
    }
  } catch (const SourceError& error) {
    result.status = RunStatus::kFailed;
    const bool archive_fault = archived && !archived->Fault().empty();
    result.error = name + ": " + (archive_fault ? archived->Fault() : error.what());
    result.source = TeachingSource();
  } catch (const RunCancelled&) {
    result.status = RunStatus::kCancelled;
    result.source = TeachingSource();
  }
  return result;
}

TeachResult Teach(FileSystem& files, const std::vector<TeachingSource>& sources,
                  const TeachOptions& options, const RunControl& control) {
  TeachResult result;
  TaughtKnowledge taught;
  std::uint64_t total = 0;
  for (const TeachingSource& source : sources) total += source.utterances.size();
  taught.Reserve(total);
  std::uint64_t done = 0;
  bool speaker_named = false;

  try {
    for (const TeachingSource& source : sources) {
      for (std::size_t i = 0; i < result.passed_over.size(); ++i) {
        result.passed_over[i] += source.passed_over[i];
      }
      const bool by_speaker = !options.speaker.empty() && source.NamesSpeakers();
      // Whether each person of the file is the one asked for.
      std::vector<bool> wanted(source.speakers.size(), false);
      if (!options.speaker.empty()) {
        bool named = false;
        for (std::size_t i = 0; i < source.speakers.size(); ++i) {
          wanted[i] = SpeakerIs(source.speakers[i], options.speaker);
          named = named || wanted[i];
        }
        speaker_named = speaker_named || named;
        if (!source.NamesSpeakers()) result.speaker_not_named.push_back(source.name);
        else if (!named) result.without_speaker.push_back(source.name);
      }
      // What each utterance teaches is worked out a stretch at a time, for
      // a long file on threads of their own, some stretches ahead of the
      // one being taught; they are taught in order.
      const std::uint32_t count = static_cast<std::uint32_t>(source.utterances.size());
      const std::size_t stretches = (count + kStretch - 1) / kStretch;
      const std::size_t threads = std::min(TeachingThreads(), kMostVerdictThreads);
      OrderedWork<std::vector<Verdict>> ahead(stretches, threads, 2 * threads, [&](std::size_t part) {
        const auto begin = static_cast<std::uint32_t>(part * kStretch);
        return VerdictsOf(source, begin, std::min(count, begin + kStretch), wanted, by_speaker,
                          options.key_rule);
      });
      for (std::size_t stretch = 0; stretch < stretches; ++stretch) {
        const std::vector<Verdict> verdicts = ahead.Take();
        for (const Verdict& verdict : verdicts) {
          if (++done % kUtterancesBetweenReports == 0) {
            if (control.Cancelled()) throw RunCancelled{};
            control.Report({Progress::Stage::kTeaching, done, total});
          }
          if (verdict.outcome == Verdict::kNoPair) continue;
          ++result.pairs_read;
          if (verdict.outcome == Verdict::kPassed) {
            Count(result.passed_over, verdict.reason);
            continue;
          }
          taught.AddPhrase(verdict.phrase, verdict.reply, verdict.hash);
        }
      }
    }
    taught.Finish();
    result.replies_known += taught.RepeatCount();
    control.Report({Progress::Stage::kTeaching, done, total});
  } catch (const RunCancelled&) {
    result.status = RunStatus::kCancelled;
    return result;
  }

  if (!options.speaker.empty() && !speaker_named && !result.without_speaker.empty()) {
    result.status = RunStatus::kFailed;
    std::string names;
    for (const TeachingSource& source : sources) {
      for (const SourceSpeaker& speaker : source.speakers) {
        names += names.empty() ? "" : ", ";
        names += speaker.name.empty() ? speaker.id : speaker.name;
      }
    }
    result.error = "nobody called \"" + options.speaker + "\" writes in " +
                   (result.without_speaker.size() == 1 ? result.without_speaker[0]
                                                       : std::string("these files")) +
                   "; the people there: " + names;
    return result;
  }
  if (control.Cancelled()) {
    result.status = RunStatus::kCancelled;
    return result;
  }

  LineStore store(&files);
  try {
    // A running program holds the lock through each turn, between loading
    // the file and saving it back; a save in between would be lost.
    const std::unique_ptr<BaseLock> lock = files.LockBase();
    store.LoadFromFile(kWordsFile);
    MergeResult merged;
    const NewKeyLines added = MergeIntoLines(store, taught, &merged);
    result.keys_added = merged.keys_added;
    result.replies_added = merged.replies_added;
    result.replies_known += merged.replies_known;
    result.keys_hidden = merged.hidden.size();
    if (options.dry_run) {
      std::vector<int> wanted = merged.changed_lines;
      for (const MergeResult::Hidden& hidden : merged.hidden) wanted.push_back(hidden.by);
      std::sort(wanted.begin(), wanted.end());
      wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
      LinesNumbered listed(std::move(wanted));
      WriteMergedLines(store, taught, added, listed);
      for (const int line : merged.changed_lines) {
        result.changed_lines.emplace_back(line, listed.Text(line));
      }
      for (const MergeResult::Hidden& hidden : merged.hidden) {
        result.hidden.push_back({hidden.line, KeyOf(listed.Text(hidden.line)), hidden.by,
                                 KeyOf(listed.Text(hidden.by))});
      }
    } else if (!merged.changed_lines.empty()) {
      // The merged lines, the store's among the new ones, go straight into
      // the file as it is written, in place of the store's own lines:
      // other threads gather them while this one writes them (escapes them
      // as Rich Text and hands them to the system).
      store.SaveToFile(kWordsFile,
                       [&](LineSink& file) { WriteMergedLines(store, taught, added, file); });
    }
  } catch (const StoreError& error) {
    result.status = RunStatus::kFailed;
    result.error = error.what();
  }
  result.kept_copies = store.TakeKeptCopies();
  return result;
}

}  // namespace besedka
