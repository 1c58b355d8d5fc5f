// besedka-base learn: its command line, its progress on a terminal and its
// summary.
#include "cli/base_learn.h"

#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <system_error>

#include "cli/base_tool.h"
#include "knowledge/teaching.h"
#include "text/cp1251.h"

namespace besedka {
namespace {


int UsageError(std::ostream& err, const std::string& problem) {
  err << "besedka-base: " << problem << " (see besedka-base --help)\n";
  return 2;
}

std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// One line on the terminal, rewritten in place, only when its text changes.
class ProgressLine {
 public:
  ProgressLine(std::ostream& err, bool shown) : err_(err), shown_(shown) {}
  ~ProgressLine() { Clear(); }

  void Show(const std::string& what, const Progress& progress) {
    if (!shown_) return;
    std::string text = "besedka-base: " + what + " ";
    if (progress.total > 0) {
      text += std::to_string(progress.done * 100 / progress.total) + "%";
    } else if (progress.stage == Progress::Stage::kReading) {
      text += std::to_string(progress.done >> 20) + " MB";
    }
    if (text == text_) return;
    err_ << '\r' << text << std::string(text_.size() > text.size() ? text_.size() - text.size() : 0, ' ')
         << std::flush;
    text_ = std::move(text);
  }

  void Clear() {
    if (!shown_ || text_.empty()) return;
    err_ << '\r' << std::string(text_.size(), ' ') << '\r' << std::flush;
    text_.clear();
  }

 private:
  std::ostream& err_;
  bool shown_;
  std::string text_;
};

std::string SourceLine(const TeachingSource& source) {
  std::string line = "Read " + source.name + ": " + std::string(KindName(source.kind)) +
                     ", " + std::to_string(source.messages);
  if (source.NamesSpeakers()) {
    line += source.messages == 1 ? " message" : " messages";
    line += " from " + std::to_string(source.speakers.size()) +
            (source.speakers.size() == 1 ? " person" : " people");
  } else {
    line += source.messages == 1 ? " line" : " lines";
  }
  return line + ".\n";
}

void PrintSummary(std::ostream& out, const std::vector<TeachingSource>& sources,
                  const TeachResult& result, bool dry_run) {
  for (const TeachingSource& source : sources) out << SourceLine(source);
  for (const std::string& name : result.speaker_not_named) {
    out << name << " names nobody: all of it was taught, whatever --speaker says.\n";
  }
  for (const std::string& name : result.without_speaker) {
    out << name << ": nobody there has that name, so nothing of it was taught.\n";
  }
  if (dry_run) out << "Nothing was written (--dry-run): these are the figures of a real run.\n";
  out << "Pairs read: " << result.pairs_read << "\n";
  out << "Keys added: " << result.keys_added << "\n";
  out << "Replies added: " << result.replies_added << "\n";
  out << "Replies already known: " << result.replies_known << "\n";
  out << "Keys hidden by a key above: " << result.keys_hidden << "\n";
  for (const TeachResult::HiddenKey& hidden : result.hidden) {
    out << "  " << Cp1251ToUtf8(hidden.key) << " (line " << hidden.line + 1 << "), by "
        << Cp1251ToUtf8(hidden.by_key) << " (line " << hidden.by_line + 1 << ")\n";
  }
  std::uint64_t passed = 0;
  for (const std::uint64_t count : result.passed_over) passed += count;
  out << "Passed over: " << passed << "\n";
  for (std::size_t i = 0; i < result.passed_over.size(); ++i) {
    if (result.passed_over[i] == 0) continue;
    out << "  " << result.passed_over[i] << " "
        << PassReasonText(static_cast<PassReason>(i)) << "\n";
  }
}

}  // namespace

int RunBaseLearn(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 std::ostream& err, FileSystem& files, bool show_progress) {
  TeachOptions options;
  std::vector<std::string> names;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended || arg == "-" || arg.empty() || arg[0] != '-') {
      names.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "--dry-run") {
      options.dry_run = true;
    } else if (arg == "--speaker" || arg.rfind("--speaker=", 0) == 0) {
      if (arg == "--speaker") {
        if (++i == args.size()) return UsageError(err, "'--speaker' needs a NAME");
        options.speaker = args[i];
      } else {
        options.speaker = arg.substr(10);
      }
      if (options.speaker.find_first_not_of(" \t") == std::string::npos) {
        return UsageError(err, "'--speaker' needs a NAME");
      }
    } else {
      return UsageError(err, "unknown option '" + arg + "' of 'learn'");
    }
  }
  if (names.empty()) return UsageError(err, "'learn' needs at least one FILE to learn from");
  int standard_inputs = 0;
  for (const std::string& name : names) standard_inputs += name == "-" ? 1 : 0;
  if (standard_inputs > 1) return UsageError(err, "'learn' reads standard input ('-') once");

  ProgressLine progress(err, show_progress);
  std::vector<TeachingSource> sources;
  for (const std::string& name : names) {
    RunControl control;
    const std::string shown = name == "-" ? "standard input" : name;
    control.on_progress = [&](const Progress& p) { progress.Show("reading " + shown, p); };
    ReadResult read;
    if (name == "-") {
      read = ReadSource(in, name, 0, control);
    } else {
      const std::filesystem::path path = PathOf(name);
      std::error_code error;
      if (std::filesystem::is_directory(path, error)) {
        progress.Clear();
        err << "besedka-base: " << name << ": is a folder, not a file; nothing was taught\n";
        return 1;
      }
      std::ifstream file(path, std::ios::binary);
      if (!file) {
        progress.Clear();
        err << "besedka-base: " << name << ": cannot be opened (is it there, and readable?); "
            << "nothing was taught\n";
        return 1;
      }
      const std::uintmax_t size = std::filesystem::file_size(path, error);
      read = ReadSource(file, name, error ? 0 : size, control);
    }
    if (read.status != RunStatus::kDone) {
      progress.Clear();
      err << "besedka-base: " << read.error << "; nothing was taught\n";
      return 1;
    }
    sources.push_back(std::move(read.source));
  }

  RunControl control;
  control.on_progress = [&](const Progress& p) { progress.Show("teaching", p); };
  const TeachResult result = Teach(files, sources, options, control);
  progress.Clear();
  for (const KeptCopy& kept : result.kept_copies) err << KeptCopyNotice(kept);
  if (result.status != RunStatus::kDone) {
    err << "besedka-base: " << result.error << "; nothing was taught\n";
    return 1;
  }
  for (const auto& [line, text] : result.changed_lines) {
    out << "Base/Words.Dat:" << line + 1 << ":" << Cp1251ToUtf8(text) << "\n";
  }
  PrintSummary(out, sources, result, options.dry_run);
  return FinishOutput(out, err);
}

}  // namespace besedka
