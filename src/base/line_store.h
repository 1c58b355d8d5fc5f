// The line store: an ordered list of Windows-1251 lines holding one file at a
// time, loaded and saved whole.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/damaged_copy.h"

namespace besedka {

class ByteSink;
class FileSystem;
class LineSink;
enum class ReadStatus;

// A failed load, save or add. what() is the message the user sees, exactly:
// "Cannot open file Base\X.Dat", "Failed to Load Stream",
// "Cannot create file Base\W1.Dat", "Failed to Save Stream"; after the last,
// when the system said why, the file and the system's reason:
// "Failed to Save Stream (Base\W1.Dat: No space left on device)".
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The StoreError of a load whose read of the file named name ended with
// status (not kOk): "Cannot open file NAME" or "Failed to Load Stream".
StoreError LoadError(ReadStatus status, std::string_view name);

// The StoreError of a save of the file named name that failed while
// writing, for the system's reason (FileSystem::WriteFailureReason), which
// may be empty.
StoreError SaveError(std::string_view name, std::string_view reason);

// The number of lines LoadFromFile would give for the file, read in pieces
// with no line kept; StoreError as LoadFromFile throws it.
std::int64_t CountFileLines(FileSystem& files, std::string_view name);

class LineStore {
 public:
  // A store that loads and saves through files. The file system must outlive
  // the store. A store made without one (the chat view, the transcript)
  // throws StoreError from LoadFromFile and SaveToFile.
  explicit LineStore(FileSystem* files = nullptr);

  // Replaces the whole content with the lines of the file, read in the form
  // it was saved in (ContentReader): a Rich Text document, or plain text in
  // Windows-1251, UTF-8 or UTF-16, turned into Windows-1251. On failure the
  // store keeps what it held and StoreError is thrown.
  // The file is read in pieces, parsed as they arrive; every piece is also
  // given to copy_to when there is one.
  void LoadFromFile(std::string_view name, ByteSink* copy_to = nullptr);
  // The same, read through another file system than the store's own (the
  // files under a journal); the store keeps its own for what follows.
  void LoadFromFile(FileSystem& from, std::string_view name, ByteSink* copy_to);

  // Whether the file last loaded was found cut: Rich Text whose groups
  // never closed, so that its end is missing. What is there was loaded.
  bool FoundCut() const { return found_cut_; }

  // Replaces the file, durably, with the content as one Rich Text document,
  // written in pieces; every piece is also given to copy_to when there is
  // one. On failure the old file stays whole and StoreError is thrown.
  // The first save over a file that the last load found cut first keeps
  // the file as it was beside it (KeepDamagedFile), and lists the copy for
  // TakeKeptCopies; a copy that cannot be made fails the save.
  void SaveToFile(std::string_view name, ByteSink* copy_to = nullptr);

  // Writes the lines of a file into the sink, one Line call each.
  using LineWriter = std::function<void(LineSink&)>;

  // SaveToFile with the lines that write_lines gives in place of the
  // store's own, written while the file is written, so that they are never
  // held whole: a teaching run's merged lines, the store's own among them.
  // The file found cut is kept as by SaveToFile.
  void SaveToFile(std::string_view name, const LineWriter& write_lines);

  // The files found cut that saves kept as they were, since the last call.
  std::vector<KeptCopy> TakeKeptCopies();

  int Count() const;

  // Line i without its line break; the empty text for any i outside
  // 0..Count()-1.
  const std::string& Get(int i) const;

  // Appends the text as new last lines, split at every CR LF pair (a lone CR
  // or LF stays in its line); a text ending in CR LF adds an empty line after
  // its last part, and an empty text adds one empty line. Lines have no
  // length limit.
  void Add(std::string_view text);

  // Appends text to the end of line i, which keeps its place; a number
  // outside 0..Count()-1 changes nothing. text should hold no line break.
  void AppendTo(int i, std::string_view text);

  // Replaces line i with text, which should hold no line break; a number
  // outside 0..Count()-1 changes nothing.
  void Set(int i, std::string_view text);

  // Removes line i; a number outside 0..Count()-1 changes nothing.
  void Delete(int i);

  // Removes every line i whose marked[i] is non-zero (marked holds one mark
  // per line), in one pass.
  void DeleteMarked(const std::vector<std::uint8_t>& marked);

  void Clear();

  // Every line, each followed by CR LF.
  std::string GetTextStr() const;

  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  void Save(std::string_view name, ByteSink* copy_to, const LineWriter* write_lines);

  FileSystem* files_;
  std::vector<std::string> lines_;
  std::string loaded_name_;  // the file last loaded
  bool found_cut_ = false;   // and it was cut, and has not been saved over since
  std::vector<KeptCopy> kept_copies_;
};

}  // namespace besedka
