// The line-store tool: its usage, and cat, count and save of phrase base files.
#include "cli/base_tool.h"

#include <algorithm>
#include <iostream>
#include <istream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string_view>

#include "text/cp1251.h"
#include "base/file_system.h"
#include "base/file_names.h"
#include "base/journaled_file_system.h"
#include "base/line_store.h"
#include "cli/base_edit.h"
#include "cli/base_find.h"
#include "cli/base_learn.h"
#include "cli/console.h"
#include "cli/typed_lines.h"

namespace besedka {
namespace {

constexpr char kUsage[] =
    "Usage: besedka-base COMMAND ARGUMENTS\n"
    "Shows, searches and corrects a phrase base file as besedka loads and saves it.\n"
    "\n"
    "  cat FILE    print the lines of FILE as UTF-8, one per line\n"
    "  count FILE  print the number of lines of FILE\n"
    "  save [--empty] FILE\n"
    "              replace FILE with the UTF-8 lines of standard input, saved\n"
    "              as a Windows-1251 Rich Text document; waits while besedka,\n"
    "              run from the current folder, is in the middle of a turn.\n"
    "              Input that holds no text (nothing, or only empty lines, as\n"
    "              a failed 'cat FILE > copy' leaves) is refused and FILE\n"
    "              kept, unless --empty asks to save it all the same\n"
    "  find TEXT [FILE...]\n"
    "              print the lines that hold TEXT, ignoring letter case, as\n"
    "              FILE:LINE:TEXT, LINE counting from 1 as editors (and edit)\n"
    "              count lines. Without FILE it searches the phrase base files\n"
    "              in Base: Words.Dat, W1.Dat, W2.Dat, Pause.Dat, Povtor.Dat,\n"
    "              BigString.Dat and X.Dat (name Base/Log.Tovrel to search\n"
    "              the conversation log). Exit status 0 found, 1 not found,\n"
    "              2 a file could not be read\n"
    "  edit FILE   open the lines of FILE as UTF-8 text in your editor and,\n"
    "              when it ends with success and the text has changed, save\n"
    "              them as besedka saves the file (as save does). Nothing is\n"
    "              saved when FILE changed meanwhile (besedka learned\n"
    "              something) or a character has no Windows-1251 form: your\n"
    "              edited copy is then kept and its path shown. The editor is\n"
    "              VISUAL, else EDITOR, else editor, nano or vi (Notepad on\n"
    "              Windows); one that returns at once needs its option to\n"
    "              wait: EDITOR=\"code --wait\"\n"
    "  learn [--speaker NAME] [--dry-run] FILE...\n"
    "              teach Base/Words.Dat what the people in FILE answered to\n"
    "              each other (- is standard input), waiting as save does.\n"
    "              FILE may be a dialogue as plain text (one utterance a line,\n"
    "              a blank line between dialogues; UTF-8, UTF-16, Windows-1251\n"
    "              or Rich Text), besedka's own Base/Log.Tovrel, Telegram\n"
    "              Desktop's JSON export (result.json) or WhatsApp's exported\n"
    "              chat (.txt); the kind is told from the content. --speaker\n"
    "              NAME teaches only the answers NAME gave in chats (Telegram,\n"
    "              WhatsApp), so that besedka answers as NAME does; dialogues\n"
    "              and logs name nobody and are taught whole. --dry-run writes\n"
    "              nothing and prints the lines that would change. A file that\n"
    "              cannot be read or understood means nothing is written\n"
    "  --help      show this text\n"
    "\n"
    "FILE is relative to the current folder or absolute; \\ and / both separate\n"
    "folders, and letter case does not matter for names that exist.\n"
    "\n"
    "To take back a reply besedka learned wrongly, in the folder that holds Base:\n"
    "  besedka-base find \"глупость\"\n"
    "      Base/Words.Dat:12:КАК ДЕЛА?^Хорошо.;Глупость какая.;\n"
    "  besedka-base edit Base/Words.Dat\n"
    "then delete the reply with its ; on line 12, save and leave the editor.\n"
    "\n"
    "To teach it to answer as Оля does in your Telegram chat with her:\n"
    "  besedka-base learn --speaker \"Оля\" result.json\n"
    "\n"
    "Exit status: 0 done, 1 a file, the input or the edit could not be used\n"
    "(for find: nothing found), 2 wrong usage.\n";


// Takes flag out of words; true when it was there.
bool TakeFlag(std::string_view flag, std::vector<std::string>* words) {
  const auto found = std::find(words->begin(), words->end(), flag);
  if (found == words->end()) return false;
  words->erase(found);
  return true;
}

int UsageError(std::ostream& err, const std::string& problem) {
  err << "besedka-base: " << problem << " (see besedka-base --help)\n";
  return 2;
}

// Whether the lines hold text: a "cat" into the copy that failed leaves it
// empty, and saving that back would silently lose the whole file.
bool HoldText(const std::vector<std::string>& lines) {
  return std::any_of(lines.begin(), lines.end(),
                     [](const std::string& line) { return !line.empty(); });
}

}  // namespace

int RunBaseTool(const std::vector<std::string>& args, std::istream& in,
                std::ostream& out, std::ostream& err, FileSystem& files) {
  return RunBaseTool(args, in, out, err, files, EditSettings::FromProcess());
}

int RunBaseTool(const std::vector<std::string>& args, std::istream& in,
                std::ostream& out, std::ostream& err, FileSystem& files,
                const EditSettings& edit) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage;
    return 0;
  }
  if (args.empty()) return UsageError(err, "a command is missing");
  const std::string& command = args[0];
  // These work on whole files: the journal's learning turns go into the
  // files first.
  if (command == "learn" || command == "save" || command == "edit") {
    if (JournaledFileSystem* journal = files.Journal()) {
      const FoldOutcome folded = journal->Fold();
      for (const KeptCopy& kept : folded.kept_copies) {
        if (!SameFileName(kept.file, kJournalFile)) {
          err << KeptCopyNotice(kept);
          continue;
        }
        err << "besedka-base: " << Cp1251ToUtf8(kept.file)
            << " was damaged part way; the turns before the damage went into the files, and it "
               "was kept as it was: "
            << Cp1251ToUtf8(kept.copy) << "\n";
      }
      if (!folded.error.empty()) {
        err << "besedka-base: " << Cp1251ToUtf8(folded.error) << "\n";
        return 1;
      }
    }
  }
  if (command == "find") {
    if (args.size() < 2) return UsageError(err, "'find' needs the TEXT to look for");
    return FindInBase(args[1], std::vector<std::string>(args.begin() + 2, args.end()), out,
                      err, files);
  }
  if (command == "learn") {
    // The progress line only where a person watches standard error.
    return RunBaseLearn(std::vector<std::string>(args.begin() + 1, args.end()), in, out, err,
                        files, &err == &std::cerr && StandardErrorIsTerminal());
  }
  if (command != "cat" && command != "count" && command != "save" && command != "edit") {
    return UsageError(err, "unknown command '" + command + "'");
  }
  std::vector<std::string> operands(args.begin() + 1, args.end());
  const bool empty_allowed = command == "save" && TakeFlag("--empty", &operands);
  if (operands.size() != 1) {
    return UsageError(err, "'" + command + "' takes exactly one FILE");
  }
  const std::string& name = operands[0];
  if (command == "edit") return EditBaseFile(name, edit, err, files);

  LineStore store(&files);
  try {
    if (command == "save") {
      const std::string input{std::istreambuf_iterator<char>(in),
                              std::istreambuf_iterator<char>()};
      const std::vector<std::string> lines = SplitTypedText(input);
      if (!empty_allowed && !HoldText(lines)) {
        err << "besedka-base: the input holds no text; " << name
            << " is unchanged (to empty it, run: besedka-base save --empty " << name << ")\n";
        return 1;
      }
      // Saving what Windows-1251 cannot hold would silently put "?" in its place.
      TypedLines typed = ConvertTypedLines(lines);
      if (!typed.problems.empty()) {
        ReportLinesWindows1251CannotHold(typed.problems, err);
        err << "besedka-base: " << name << " is unchanged\n";
        return 1;
      }
      for (std::string& line : typed.cp1251) store.Add(std::move(line));
      // A running program holds the base lock through each turn, between
      // loading a file and saving it back; saving in between would be lost.
      const std::unique_ptr<BaseLock> lock = files.LockBase();
      store.SaveToFile(name);
      return 0;
    }
    if (command == "count") {
      // Counted as read: the lines themselves are not needed.
      out << CountFileLines(files, name) << "\n";
    } else {
      store.LoadFromFile(name);
    }
  } catch (const StoreError& error) {
    err << "besedka-base: " << error.what() << "\n";
    return 1;
  }

  if (command == "cat") {
    for (const std::string& line : store.Lines()) out << Cp1251ToUtf8(line) << "\n";
  }
  return FinishOutput(out, err);
}

std::string KeptCopyNotice(const KeptCopy& kept) {
  return "besedka-base: " + Cp1251ToUtf8(kept.file) + " was cut short; before it was saved over, " +
         "it was kept as it was: " + Cp1251ToUtf8(kept.copy) + "\n";
}

int FinishOutput(std::ostream& out, std::ostream& err) {
  out.flush();
  if (out) return 0;
  err << "besedka-base: cannot write to standard output\n";
  return 1;
}

}  // namespace besedka
